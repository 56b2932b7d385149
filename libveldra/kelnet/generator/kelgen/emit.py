"""From a resolved family definition to the text of every generated file.

The code itself lives in the template files; this module only decides which
template blocks each definition entry needs and what their variables hold.
"""

import os

from . import names
from .errors import GeneratorError
from .model import SCALARS, INTEGER_RANGES
from .templates import TemplateSet

TEMPLATE_DIR = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "templates")


def storage_word(width):
    """The type word of a bitfield's storage: the smallest that holds all its bits."""
    return "bool" if width == 1 else item_number_word(width)


def item_number_word(width):
    """The type word of a multi-bit item: the smallest unsigned one that holds its width."""
    for bits, word in ((8, "uint8"), (16, "uint16"), (32, "uint32"), (64, "uint64")):
        if width <= bits:
            return word
    raise ValueError(width)


def _comment_text(text):
    """A definition comment made safe for one line comment."""
    if not isinstance(text, str):
        return ""
    flat = " ".join(text.split())
    return flat.rstrip("\\").strip()


def _raw_string_delimiter(text):
    delimiter = "kelnet"
    while ")" + delimiter + '"' in text:
        delimiter += "x"
    return delimiter


class Emitter:
    def __init__(self, family, template_dir=TEMPLATE_DIR):
        self.family = family
        self.templates = TemplateSet(template_dir)
        self.export_macro = family.library.upper() + "_EXPORT"

    # -- helpers -----------------------------------------------------------------------------

    def render(self, file_name, block, variables, path):
        return self.templates.render(file_name, block, variables, self.family.path, path)

    def spell(self, block, path, **variables):
        """A type, header or literal as the template file types.in spells it."""
        return self.render("types.in", block, variables, path)

    def size_literal(self, number, path):
        return self.spell("size_unsigned" if number > 2 ** 31 - 1 else "size", path, value=str(number))

    def common(self, cls):
        return {
            "definition_file": os.path.basename(self.family.path),
            "library": self.family.library,
            "namespace": self.family.prefix,
            "export_macro": self.export_macro,
            "class": cls,
        }

    def comment(self, file_name, obj, path):
        text = _comment_text(obj.get("comment")) if isinstance(obj, dict) else ""
        if not text:
            return ""
        return self.render(file_name, "comment", {"text": text}, path) + "\n"

    def qualified(self, target, path):
        return self.spell("qualified", path, namespace=target.family.prefix, **{"class": target.cls})

    def header_of(self, target, path):
        return self.spell("class_header", path, library=target.family.library, **{"class": target.cls})

    def cpp_type(self, ftype, optional=False):
        path = ftype.path
        if optional:
            return self.spell("optional", path, type=self.cpp_type(ftype))
        if ftype.word in SCALARS:
            return self.spell("scalar_" + ftype.word, path)
        if ftype.word == "string":
            return self.spell("string", path, size=self.size_literal(ftype.max_size, path))
        if ftype.word in ("enum", "bitfield", "struct"):
            return self.qualified(ftype.reference.target, path)
        if ftype.word == "vector":
            return self.spell("vector", path, type=self.cpp_type(ftype.element),
                              size=self.size_literal(ftype.max_size, path))
        if ftype.word == "array":
            return self.spell("array", path, type=self.cpp_type(ftype.element), size=self.size_literal(ftype.size, path))
        raise GeneratorError("unknown type word %s" % ftype.word, self.family.path, ftype.path)

    def includes_of(self, ftype, optional, own, found):
        """The headers a field of the declaration `own` needs: every declaration it refers to but
        `own` itself (compared as declarations: another family's class may bear the same name)."""
        if optional:
            found.add(self.spell("optional_header", ftype.path))
        if ftype.word in ("string", "vector", "array"):
            found.add(self.spell(ftype.word + "_header", ftype.path))
        elif ftype.reference is not None and ftype.reference.target is not own:
            found.add(self.header_of(ftype.reference.target, ftype.path))
        if ftype.element is not None:
            self.includes_of(ftype.element, False, own, found)

    def include_lines(self, file_name, headers, path):
        lines = "".join(self.render(file_name, "include", {"header": h}, path) + "\n" for h in sorted(headers))
        return lines

    # -- files -------------------------------------------------------------------------------

    def files(self):
        """Every generated file: a map from file name to its text."""
        out = {}
        for enum in self.family.enums:
            out.update(self.enum_files(enum))
        for bitfield in self.family.bitfields:
            out.update(self.bitfield_files(bitfield))
        for struct in self.family.structs:
            out.update(self.record_files(struct))
        out.update(self.family_files())
        return out

    def class_names(self):
        found = [e.cls for e in self.family.enums] + [b.cls for b in self.family.bitfields] + \
            [s.cls for s in self.family.structs]
        return found + [self.family.cls]

    # -- enums -------------------------------------------------------------------------------

    def enum_files(self, enum):
        path = enum.path
        variables = self.common(enum.cls)
        named = enum.named_items()
        variables["comment"] = self.comment("enum.h.in", self._raw(enum), path)
        variables["enumerators"] = "".join(
            self.render("enum.h.in", "enumerator", {"name": i.upper, "value": str(i.position)}, i.path) + "\n"
            for i in named)
        variables["count"] = str(enum.count)
        first = enum.items[0]
        variables["default_value"] = first.upper if not first.reserved else self.spell("enum_value_zero", path)
        variables["to_string_cases"] = "".join(
            self.render("enum.cpp.in", "to_string_case", {"name": i.upper}, i.path) + "\n" for i in named)
        variables["from_string_checks"] = "".join(
            self.render("enum.cpp.in", "from_string_check", {"name": i.upper}, i.path) + "\n" for i in named)
        # An enum of one or two items travels as a bool byte.
        binary_block = "binary_bool" if enum.count <= 2 else "binary_byte"
        variables["binary"] = self.render("enum.cpp.in", binary_block, variables, path) + "\n"
        return {
            enum.cls + ".h": self.render("enum.h.in", "file", variables, path),
            enum.cls + ".cpp": self.render("enum.cpp.in", "file", variables, path),
        }

    @staticmethod
    def _raw(entry):
        """The definition object of an enum, bitfield or struct."""
        return entry.raw

    # -- bitfields ---------------------------------------------------------------------------

    def bitfield_files(self, bitfield):
        path = bitfield.path
        variables = self.common(bitfield.cls)
        storage = self.spell("scalar_" + storage_word(bitfield.width), path)
        variables["storage"] = storage
        variables["comment"] = self.comment("bitfield.h.in", self._raw(bitfield), path)
        named = bitfield.named_items()
        headers = set()
        enumerators = []
        declarations = []
        definitions = []
        to_json = []
        from_json = []
        to_string_cases = []
        from_string_checks = []
        for item in named:
            upper = names.upper_camel(item.name)
            lower = names.lower_camel(item.name)
            item_vars = dict(variables)
            item_vars.update({
                "name": upper,
                "value": str(item.ordinal),
                "getter": lower,
                "setter": "set" + upper,
                "key": names.snake(item.name),
                "shift": str(item.shift),
                "mask": "0x%x" % ((1 << item.bits) - 1),
            })
            if item.enum_reference is not None:
                target = item.enum_reference.target
                kind = "enum"
                item_vars["type"] = self.qualified(target, item.path)
                item_vars["parameter_type"] = self.spell("const_reference", item.path, type=item_vars["type"])
                headers.add(self.header_of(target, item.path))
            else:
                kind = "flag" if item.bits == 1 else "number"
                word = "bool" if item.bits == 1 else item_number_word(item.bits)
                item_vars["type"] = self.spell("scalar_" + word, item.path)
                item_vars["parameter_type"] = item_vars["type"]
            enumerators.append(self.render("bitfield.h.in", "enumerator", item_vars, item.path) + "\n")
            declarations.append(self.render("bitfield.h.in", "accessors", item_vars, item.path) + "\n")
            definitions.append(self.render("bitfield.cpp.in", "accessors_" + kind, item_vars, item.path) + "\n")
            to_json.append(self.render("bitfield.cpp.in", "to_json_" + kind, item_vars, item.path) + "\n")
            from_json.append(self.render("bitfield.cpp.in", "from_json_" + kind, item_vars, item.path) + "\n")
            to_string_cases.append(self.render("bitfield.cpp.in", "to_string_case", item_vars, item.path) + "\n")
            from_string_checks.append(
                self.render("bitfield.cpp.in", "from_string_check", item_vars, item.path) + "\n")
        variables.update({
            "includes": self.include_lines("bitfield.h.in", headers, path),
            "enumerators": "".join(enumerators),
            "accessors": "".join(declarations),
            "to_json": "".join(to_json),
            "from_json": "".join(from_json),
            "to_string_cases": "".join(to_string_cases),
            "from_string_checks": "".join(from_string_checks),
        })
        header = self.render("bitfield.h.in", "file", variables, path)
        variables["accessors"] = "".join(definitions)
        source = self.render("bitfield.cpp.in", "file", variables, path)
        return {bitfield.cls + ".h": header, bitfield.cls + ".cpp": source}

    # -- records -----------------------------------------------------------------------------

    def by_value(self, field):
        return not field.optional and (field.ftype.word in SCALARS or field.ftype.word in ("enum", "bitfield"))

    def scalar(self, field):
        return not field.optional and field.ftype.word in SCALARS

    def start_value(self, field):
        """The starting value of a field as a constructor argument ("" for the type's own start)."""
        if field.optional:
            return ""
        word = field.ftype.word
        default = field.default
        path = field.path
        if word == "bool":
            return self.spell("literal_bool_true" if default in (True, 1) else "literal_bool_false", path)
        if word in INTEGER_RANGES:
            value = str(int(default) if default is not None else 0)
            block = {"uint64": "literal_uint64", "int64": "literal_int64", "uint32": "literal_uint32"}.get(word)
            return self.spell(block or "literal_int", path, value=value)
        if word in ("float", "double"):
            value = repr(float(default) if default is not None else 0.0)  # always with "." or an exponent
            return self.spell("literal_" + word, path, value=value)
        if word == "enum" and default is not None:
            enum = field.ftype.reference.target
            return self.spell("enum_item", path, type=self.qualified(enum, path), item=enum.find_item(default).upper)
        return ""

    def record_files(self, struct):
        path = struct.path
        family = self.family
        variables = self.common(struct.cls)
        variables["family_id"] = str(family.id)
        variables["family_version"] = str(family.version)
        variables["comment"] = self.comment("record.h.in", self._raw(struct), path)
        headers = set()
        accessors = []
        members = []
        defaults = []
        parameters = []
        initializers = []
        equality = []
        to_binary = []
        from_binary = []
        to_json = []
        from_json = []
        to_string = []
        for field in struct.fields:
            self.includes_of(field.ftype, field.optional, struct, headers)
            lower = names.lower_camel(field.name)
            upper = names.upper_camel(field.name)
            cpp = self.cpp_type(field.ftype, field.optional)
            start = self.start_value(field)
            fv = dict(variables)
            fv.update({
                "type": cpp,
                "member": lower,
                "getter": lower,
                "editor": "edit" + upper,
                "setter": "set" + upper,
                "name": lower,
                "key": names.snake(field.name),
                "label": upper,
                "version_min": str(field.version_min),
                "version_max": str(field.version_max),
                "value": start,
            })
            fp = field.path
            accessors.append(self.render(
                "record.h.in", "accessors_by_value" if self.by_value(field) else "accessors_by_reference", fv, fp)
                + "\n")
            members.append(self.render("record.h.in", "member", fv, fp) + "\n")
            defaults.append(self.render("record.cpp.in", "initializer", fv, fp))
            if field.version_max >= family.version:
                parameters.append(self.render(
                    "record.h.in", "parameter_by_value" if self.by_value(field) else "parameter_by_reference", fv, fp))
                initializers.append(self.render("record.cpp.in", "initializer", dict(fv, value=lower), fp))
            else:
                initializers.append(self.render("record.cpp.in", "initializer", fv, fp))
            equality.append(self.render("record.cpp.in", "equal", fv, fp))
            kind = "scalar" if self.scalar(field) else "object"
            to_binary.append(self.render("record.cpp.in", "to_binary_" + kind, fv, fp) + "\n")
            binary_kind = "optional" if field.optional else kind
            from_binary.append(self.render("record.cpp.in", "from_binary_" + binary_kind, fv, fp) + "\n")
            to_json.append(self.render("record.cpp.in", "to_json_" + kind, fv, fp) + "\n")
            json_kind = "optional" if field.optional else kind
            from_json.append(self.render("record.cpp.in", "from_json_" + json_kind, fv, fp) + "\n")
            to_string.append(self.render("record.cpp.in", "to_string_" + kind, fv, fp) + "\n")

        variables["includes"] = self.include_lines("record.h.in", headers, path)
        variables["accessors"] = "".join(accessors)
        variables["members"] = "".join(members).rstrip("\n")
        variables["default_initializers"] = "\n    , ".join(defaults)
        if parameters:
            ctor = dict(variables, parameters=", ".join(parameters), initializers="\n    , ".join(initializers))
            # A constructor of one parameter converts nothing implicitly.
            declaration = "explicit_constructor_declaration" if len(parameters) == 1 else "constructor_declaration"
            variables["constructor_declaration"] = self.render("record.h.in", declaration, ctor, path) + "\n"
            variables["constructor_definition"] = self.render("record.cpp.in", "constructor_definition", ctor, path) \
                + "\n"
        else:
            variables["constructor_declaration"] = ""
            variables["constructor_definition"] = "\n"
        variables["equality"] = "\n        && ".join(equality)
        variables["to_binary"] = "".join(to_binary)
        variables["from_binary"] = "".join(from_binary)
        variables["to_json"] = "".join(to_json)
        variables["from_json"] = "".join(from_json)
        variables["to_string"] = "".join(to_string)
        return {
            struct.cls + ".h": self.render("record.h.in", "file", variables, path),
            struct.cls + ".cpp": self.render("record.cpp.in", "file", variables, path),
        }

    # -- the family class --------------------------------------------------------------------

    def family_files(self):
        family = self.family
        path = "messages"
        variables = self.common(family.cls)
        variables.update({
            "family_id": str(family.id),
            "family_version": str(family.version),
            "family_hash": "0x%04X" % family.hash,
            "comment": self.comment("family.h.in", family.document, ""),
            "definition_literal": self.spell("raw_string", "", text=family.definition_text(),
                                             delimiter=_raw_string_delimiter(family.definition_text())),
        })
        headers = set()
        constants = []
        signals = []
        slots = []
        message_names = []
        receive_cases = []
        send_definitions = []
        for message in family.messages:
            mv = dict(variables)
            mp = message.path
            lower = names.lower_camel(message.name)
            mv.update({
                "name": message.upper + "Id",
                "value": str(message.id),
                "constant": message.upper + "Id",
                "signal": lower + "Received",
                "slot": "send" + message.upper,
            })
            kind = "without_payload"
            if message.payload is not None:
                target = message.payload.target
                mv["type"] = self.qualified(target, mp)
                headers.add(self.header_of(target, mp))
                kind = "with_payload"
            constants.append(self.render("family.h.in", "message_constant", mv, message.path) + "\n")
            signals.append(self.render("family.h.in", "signal_" + kind, mv, message.path) + "\n")
            slots.append(self.render("family.h.in", "send_" + kind, mv, message.path) + "\n")
            message_names.append(self.render("family.cpp.in", "message_name", dict(mv, name=message.upper),
                                             message.path) + "\n")
            receive_cases.append(self.render("family.cpp.in", "receive_" + kind, mv, message.path) + "\n")
            send_definitions.append(self.render("family.cpp.in", "send_" + kind, mv, message.path) + "\n")
        variables.update({
            "includes": self.include_lines("family.h.in", headers, path),
            "message_constants": "".join(constants),
            "signals": "".join(signals),
            "send_slots": "".join(slots),
            "message_names": "".join(message_names),
            "receive_cases": "".join(receive_cases),
            "send_definitions": "".join(send_definitions),
        })
        return {
            family.cls + ".h": self.render("family.h.in", "file", variables, path),
            family.cls + ".cpp": self.render("family.cpp.in", "file", variables, path),
        }
