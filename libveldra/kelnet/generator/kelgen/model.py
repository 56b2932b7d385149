"""Family definitions: reading, checking and resolving references across families.

A family definition is found by its family name: the definition of the family
"Identification" is the file "Identification.json" in a directory named after
its library, below one of the search directories
(<search dir>/identitywire/Identification.json). The layout alone decides,
so nothing depends on the order in which the build system visits directories.
"""

import glob
import json
import os

from . import names
from .errors import GeneratorError
from .jsontext import compact_text

# Type words of plain numbers (their in-memory types are spelled by templates/types.in).
SCALARS = ("bool", "int8", "uint8", "int16", "uint16", "int32", "uint32", "int64", "uint64", "float", "double")
INTEGER_RANGES = {
    "int8": (-2 ** 7, 2 ** 7 - 1),
    "uint8": (0, 2 ** 8 - 1),
    "int16": (-2 ** 15, 2 ** 15 - 1),
    "uint16": (0, 2 ** 16 - 1),
    "int32": (-2 ** 31, 2 ** 31 - 1),
    "uint32": (0, 2 ** 32 - 1),
    "int64": (-2 ** 63, 2 ** 63 - 1),
    "uint64": (0, 2 ** 64 - 1),
}
REFERENCES = ("enum", "bitfield", "struct")
TYPE_WORDS = tuple(SCALARS) + ("string",) + REFERENCES + ("vector", "array")

# The keys each object of a definition may hold; "$" keys belong to the generator.
TOP_KEYS = {"bitfields", "comment", "constants", "dependencies", "enums", "id", "messages", "name",
            "prefix", "structs", "version"}
TOP_GENERATOR_KEYS = {"$hash", "$length", "$comment"}
ENUM_KEYS = {"comment", "items", "name"}
ENUM_ITEM_KEYS = {"comment", "name", "value"}
BITFIELD_KEYS = {"comment", "items", "name"}
BITFIELD_ITEM_KEYS = {"bits", "comment", "enum", "name", "versionMax"}
ITEM_GENERATOR_KEYS = {"$reserved", "$comment"}
ITEM_ENUM_KEYS = {"enum", "family"}
STRUCT_KEYS = {"comment", "fields", "name"}
FIELD_KEYS = {"bitfield", "comment", "default", "enum", "family", "field", "maxSize", "name", "optional",
              "size", "struct", "type", "versionMax", "versionMin"}
ELEMENT_KEYS = {"bitfield", "comment", "enum", "family", "maxSize", "name", "struct", "type"}
MESSAGE_KEYS = {"comment", "id", "name", "struct"}
PAYLOAD_KEYS = {"comment", "family", "struct", "type"}
CONSTANT_KEYS = {"comment", "name", "type", "value"}
GENERATOR_KEYS = {"$comment"}

# Names that cannot be C++ identifiers of the generated classes.
CPP_KEYWORDS = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
    "catch", "char", "char16_t", "char32_t", "class", "compl", "const", "constexpr", "const_cast",
    "continue", "decltype", "default", "delete", "do", "double", "dynamic_cast", "else", "enum",
    "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int",
    "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq", "nullptr", "operator", "or",
    "or_eq", "private", "protected", "public", "register", "reinterpret_cast", "return", "short",
    "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch", "template",
    "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
    "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
    # Qt's keyword macros
    "signals", "slots", "emit", "foreach", "forever",
}


def _is_int(value):
    return isinstance(value, int) and not isinstance(value, bool)


def _is_number(value):
    return isinstance(value, (int, float)) and not isinstance(value, bool)


def _join(path, key):
    """The path of a key inside the object at path ("" is the top level)."""
    return path + "." + key if path else key


def _reject_duplicate_keys(pairs):
    seen = {}
    for key, value in pairs:
        if key in seen:
            raise ValueError("the key \"%s\" appears twice in one object" % key)
        seen[key] = value
    return seen


class Reference:
    """A reference from a definition to an enum, bitfield or struct of some family."""

    def __init__(self, kind, family_name, name, path):
        self.kind = kind
        self.family_name = family_name
        self.name = name
        self.path = path
        self.target = None  # the resolved Enum, Bitfield or Struct


class TypeSpec:
    """The type of a field or of a vector or array element."""

    def __init__(self, word, path):
        self.word = word
        self.path = path
        self.max_size = None
        self.size = None
        self.reference = None
        self.element = None


class EnumItem:
    def __init__(self, position, name, reserved, path):
        self.position = position
        self.name = name
        self.reserved = reserved
        self.path = path
        self.upper = names.upper_camel(name) if name is not None and not reserved else None


class Declaration:
    """An enum, bitfield or struct of a family: one generated class each."""

    kind = None

    def __init__(self, family, name, items, path, raw):
        self.family = family
        self.name = name
        self.cls = names.upper_camel(name)
        self.items = items  # enum or bitfield items, or the fields of a struct
        self.path = path
        self.raw = raw

    def named_items(self):
        return [item for item in self.items if not item.reserved]


class Enum(Declaration):
    kind = "enum"

    @property
    def count(self):
        return len(self.items)

    def find_item(self, text):
        """The item a definition's text names: by its definition name, else by its generated one."""
        for item in self.named_items():
            if item.name == text:
                return item
        for item in self.named_items():
            if item.upper == text:
                return item
        return None


class BitfieldItem:
    def __init__(self, ordinal, name, bits, shift, enum_reference, reserved, path):
        self.ordinal = ordinal
        self.name = name
        self.bits = bits
        self.shift = shift
        self.enum_reference = enum_reference
        self.reserved = reserved
        self.path = path


class Bitfield(Declaration):
    kind = "bitfield"

    @property
    def width(self):
        return sum(item.bits for item in self.items)


class Field:
    def __init__(self, name, ftype, optional, version_min, version_max, default, path):
        self.name = name
        self.ftype = ftype
        self.optional = optional
        self.version_min = version_min
        self.version_max = version_max
        self.default = default
        self.path = path


class Struct(Declaration):
    kind = "struct"

    @property
    def fields(self):
        return self.items


class Message:
    def __init__(self, message_id, name, payload, path):
        self.id = message_id
        self.name = name
        self.upper = names.upper_camel(name)
        self.payload = payload  # a Reference to a struct, or None
        self.path = path


class Family:
    """One family definition, read and checked on its own (references not yet resolved)."""

    def __init__(self, path):
        self.path = os.path.abspath(path)
        self.library = os.path.basename(os.path.dirname(self.path))
        try:
            with open(self.path, encoding="utf-8") as handle:
                self.document = json.load(handle, object_pairs_hook=_reject_duplicate_keys)
        except OSError as error:
            raise GeneratorError("cannot read the definition: %s" % error.strerror, self.path)
        except ValueError as error:
            raise GeneratorError("not a valid JSON document: %s" % error, self.path)
        self._read()

    # -- helpers -----------------------------------------------------------------------------

    def error(self, message, path=None):
        return GeneratorError(message, self.path, path)

    def _check_keys(self, obj, allowed, generator_allowed, path):
        if not isinstance(obj, dict):
            raise self.error("expected an object", path)
        for key in obj:
            if key.startswith("$"):
                if key not in generator_allowed:
                    raise self.error("unknown generator key \"%s\"" % key, path)
            elif key not in allowed:
                raise self.error("unknown key \"%s\"" % key, path)

    def _name(self, obj, path, what):
        if "name" not in obj:
            raise self.error("%s without a \"name\"" % what, path)
        value = obj["name"]
        try:
            names.split_words(value)
        except names.NameError_ as error:
            raise self.error(str(error), path + ".name")
        identifier = names.upper_camel(value)
        if not identifier[0].isalpha():
            raise self.error("the name '%s' does not start with a letter" % value, path + ".name")
        return value

    def _int(self, obj, key, path, low, high, default=None, required=False):
        if key not in obj:
            if required:
                raise self.error("\"%s\" is missing" % key, path)
            return default
        value = obj[key]
        if not _is_int(value):
            if isinstance(value, float) and value.is_integer():
                value = int(value)
            else:
                raise self.error("\"%s\" must be a whole number" % key, _join(path, key))
        if value < low or value > high:
            raise self.error("\"%s\" must lie between %d and %d, not %d" % (key, low, high, value),
                             _join(path, key))
        return value

    def _list(self, obj, key, path, required=False):
        if key not in obj:
            if required:
                raise self.error("\"%s\" is missing" % key, path)
            return []
        value = obj[key]
        if not isinstance(value, list):
            raise self.error("\"%s\" must be a list" % key, _join(path, key))
        return value

    def _text(self, obj, key, path):
        if key in obj and not isinstance(obj[key], str):
            raise self.error("\"%s\" must be a text" % key, _join(path, key))

    # -- reading -----------------------------------------------------------------------------

    def _read(self):
        doc = self.document
        self._check_keys(doc, TOP_KEYS, TOP_GENERATOR_KEYS, "")
        self.name = self._name(doc, "", "the family")
        self.cls = names.upper_camel(self.name) + "Family"
        stem = os.path.splitext(os.path.basename(self.path))[0]
        if stem != self.name or not self.path.endswith(".json"):
            raise self.error("the definition of the family \"%s\" must be named %s.json" % (self.name, self.name),
                             "name")
        prefix = doc.get("prefix")
        if not isinstance(prefix, str) or not prefix or not prefix.isidentifier() or not prefix.isascii() \
                or prefix in CPP_KEYWORDS or prefix != prefix.lower():
            raise self.error("\"prefix\" must be a lower-case word usable as a namespace", "prefix")
        self.prefix = prefix
        self.id = self._int(doc, "id", "", 0, 255, required=True)
        self.version = self._int(doc, "version", "", 0, 65535, required=True)
        self._text(doc, "comment", "")
        if "$hash" not in doc:
            raise self.error("the family hash \"$hash\" is missing (a text such as \"0xFF8E\")", "")
        self.hash = self._hash(doc["$hash"])
        # The length of the definition text as the family's own description states it; checked by the
        # library's definition-text test, not here (the text is what it is).
        self.length = self._int(doc, "$length", "", 0, 2 ** 31 - 1)
        for index, dependency in enumerate(self._list(doc, "dependencies", "")):
            if not isinstance(dependency, str):
                raise self.error("a dependency must be a file name", "dependencies[%d]" % index)
        for index, constant in enumerate(self._list(doc, "constants", "")):
            path = "constants[%d]" % index
            self._check_keys(constant, CONSTANT_KEYS, GENERATOR_KEYS, path)
            self._name(constant, path, "a constant")

        self.enums = [self._read_enum(obj, "enums[%d]" % i) for i, obj in enumerate(self._list(doc, "enums", ""))]
        self.bitfields = [self._read_bitfield(obj, "bitfields[%d]" % i)
                          for i, obj in enumerate(self._list(doc, "bitfields", ""))]
        self.structs = [self._read_struct(obj, "structs[%d]" % i)
                        for i, obj in enumerate(self._list(doc, "structs", "", required=True))]
        self.messages = [self._read_message(obj, "messages[%d]" % i)
                         for i, obj in enumerate(self._list(doc, "messages", ""))]

        self.types = {}
        for collection in (self.enums, self.bitfields, self.structs):
            for item in collection:
                if item.cls == self.cls:
                    raise self.error("the class %s would be the family class" % item.cls, item.path)
                if item.cls in self.types:
                    raise self.error("the class name %s is used twice (also by %s)"
                                     % (item.cls, self.types[item.cls].path), item.path)
                self.types[item.cls] = item
        seen_ids = {}
        seen_names = {}
        for message in self.messages:
            if message.id in seen_ids:
                raise self.error("message id %d is used twice (also by %s)" % (message.id, seen_ids[message.id]),
                                 message.path + ".id")
            seen_ids[message.id] = message.path
            if message.upper in seen_names:
                raise self.error("message name %s is used twice (also by %s)"
                                 % (message.upper, seen_names[message.upper]), message.path + ".name")
            seen_names[message.upper] = message.path
        self._check_family_members()

    def _check_family_members(self):
        """The names generated per message must not meet each other or the family base's members."""
        taken = {"Id": "the family id", "Version": "the family version", "Hash": "the family hash"}
        for member in ("family", "versions", "setVersions", "familyVersion", "familyHash", "familyName",
                       "messageName", "supportedMessages", "definition", "receiveMessage", "sendMessage",
                       "messageReceived"):
            taken[member] = "a member of kelnetqt::FamilyDispatcher"
        for message in self.messages:
            lower = names.lower_camel(message.name)
            for member in (message.upper + "Id", lower + "Received", "send" + message.upper):
                if member in taken:
                    raise self.error("the generated name %s clashes with %s" % (member, taken[member]), message.path)
                taken[member] = message.path

    def _hash(self, value):
        text = value if isinstance(value, str) else None
        if text is None or not text.lower().startswith("0x"):
            raise self.error("\"$hash\" must be a hexadecimal text such as \"0xFF8E\"", "$hash")
        try:
            number = int(text[2:], 16)
        except ValueError:
            raise self.error("\"$hash\" must be a hexadecimal text such as \"0xFF8E\"", "$hash")
        if number > 0xFFFF:
            raise self.error("\"$hash\" must fit in 16 bits", "$hash")
        return number

    def _read_enum(self, obj, path):
        self._check_keys(obj, ENUM_KEYS, GENERATOR_KEYS, path)
        name = self._name(obj, path, "an enum")
        path = "%s(%s)" % (path, name)
        self._text(obj, "comment", path)
        items = []
        seen = {}
        for index, raw in enumerate(self._list(obj, "items", path, required=True)):
            item_path = "%s.items[%d]" % (path, index)
            self._check_keys(raw, ENUM_ITEM_KEYS, ITEM_GENERATOR_KEYS, item_path)
            reserved = self._reserved(raw, item_path)
            if reserved and "name" not in raw:
                item_name = None
            else:
                item_name = self._name(raw, item_path, "an enum item (mark a reserved value with \"$reserved\": true)")
            self._text(raw, "comment", item_path)
            value = self._int(raw, "value", item_path, 0, 255, default=index)
            if value != index:
                raise self.error("the item's \"value\" %d differs from its position %d" % (value, index),
                                 item_path + ".value")
            item = EnumItem(index, item_name, reserved, item_path)
            if not reserved:
                self._check_identifier(item.upper, item_path, {"Value", "Count", names.upper_camel(name)})
                if item.upper in seen:
                    raise self.error("the item name %s is used twice (also by %s)" % (item.upper, seen[item.upper]),
                                     item_path)
                seen[item.upper] = item_path
            items.append(item)
        if not items:
            raise self.error("an enum needs at least one item", path + ".items")
        return Enum(self, name, items, path, obj)

    def _reserved(self, raw, path):
        reserved = raw.get("$reserved", False)
        if not isinstance(reserved, bool):
            raise self.error("\"$reserved\" must be true or false", path + ".$reserved")
        return reserved

    def _version_bound(self, obj, key, path, default):
        """A "versionMin" or "versionMax": a version the family has reached (0 to its "version")."""
        value = self._int(obj, key, path, 0, 65535, default=default)
        if key in obj and value > self.version:
            raise self.error("\"%s\" %d is above the family's \"version\" %d" % (key, value, self.version),
                             _join(path, key))
        return value

    def _check_identifier(self, identifier, path, taken=()):
        if not identifier[0].isalpha() and identifier[0] != "_":
            raise self.error("the generated name %s does not start with a letter" % identifier, path)
        if identifier in CPP_KEYWORDS:
            raise self.error("the generated name %s is a C++ keyword" % identifier, path)
        if identifier in taken:
            raise self.error("the generated name %s is taken by the generated class itself" % identifier, path)

    def _read_bitfield(self, obj, path):
        self._check_keys(obj, BITFIELD_KEYS, GENERATOR_KEYS, path)
        name = self._name(obj, path, "a bitfield")
        path = "%s(%s)" % (path, name)
        self._text(obj, "comment", path)
        items = []
        shift = 0
        members = {"flags": "the storage accessor", "setFlags": "the storage setter",
                   "fromString": "the name lookup", "toString": "the text form",
                   "toBinary": "the binary form", "fromBinary": "the binary form",
                   "toJson": "the JSON form", "fromJson": "the JSON form"}
        enumerators = {}
        cls = names.upper_camel(name)
        for index, raw in enumerate(self._list(obj, "items", path, required=True)):
            item_path = "%s.items[%d]" % (path, index)
            self._check_keys(raw, BITFIELD_ITEM_KEYS, ITEM_GENERATOR_KEYS, item_path)
            reserved = self._reserved(raw, item_path)
            bits = self._int(raw, "bits", item_path, 1, 64, default=1)
            self._version_bound(raw, "versionMax", item_path, None)
            self._text(raw, "comment", item_path)
            enum_reference = None
            if "enum" in raw:
                ref = raw["enum"]
                ref_path = item_path + ".enum"
                self._check_keys(ref, ITEM_ENUM_KEYS, GENERATOR_KEYS, ref_path)
                if not isinstance(ref.get("enum"), str):
                    raise self.error("an item's \"enum\" must name the enum under \"enum\"", ref_path)
                family = ref.get("family", self.name)
                if not isinstance(family, str):
                    raise self.error("\"family\" must be a family name", ref_path + ".family")
                enum_reference = Reference("enum", family, ref["enum"], ref_path)
            if reserved and "name" not in raw:
                item_name = None
            else:
                item_name = self._name(raw, item_path, "a bitfield item (mark a reserved bit with \"$reserved\": true)")
            if reserved and enum_reference is not None:
                raise self.error("a reserved bit holds no enum", item_path)
            item = BitfieldItem(index, item_name, bits, shift, enum_reference, reserved, item_path)
            if not reserved:
                upper = names.upper_camel(item_name)
                lower = names.lower_camel(item_name)
                self._check_identifier(upper, item_path, {"Bits", cls})
                self._check_identifier(lower, item_path)
                for member in (lower, "set" + upper):
                    if member in members:
                        raise self.error("the accessor %s clashes with %s" % (member, members[member]), item_path)
                    members[member] = item_path
                if upper in enumerators:
                    raise self.error("the item name %s is used twice (also by %s)" % (upper, enumerators[upper]),
                                     item_path)
                enumerators[upper] = item_path
            items.append(item)
            shift += bits
        if not items:
            raise self.error("a bitfield needs at least one item", path + ".items")
        if shift > 64:
            raise self.error("the items take %d bits, more than the 64 a bitfield can hold" % shift, path + ".items")
        return Bitfield(self, name, items, path, obj)

    def _read_type(self, obj, path, element):
        if not isinstance(obj, dict):
            raise self.error("expected an object", path)
        word = obj.get("type")
        if not isinstance(word, str) or word not in TYPE_WORDS:
            raise self.error("unknown type word %s (one of: %s)" % (json.dumps(word), ", ".join(TYPE_WORDS)),
                             path + ".type")
        ftype = TypeSpec(word, path)
        for kind in REFERENCES:
            if kind in obj and kind != word:
                raise self.error("\"%s\" given for a field of type %s" % (kind, word), path + "." + kind)
        if word in REFERENCES:
            if not isinstance(obj.get(word), str):
                raise self.error("a field of type %s must name its %s under \"%s\"" % (word, word, word), path)
            family = obj.get("family", self.name)
            if not isinstance(family, str):
                raise self.error("\"family\" must be a family name", path + ".family")
            ftype.reference = Reference(word, family, obj[word], path + "." + word)
        if "maxSize" in obj and word not in ("string", "vector"):
            raise self.error("\"maxSize\" given for a field of type %s" % word, path + ".maxSize")
        if word in ("string", "vector"):
            ftype.max_size = self._int(obj, "maxSize", path, 0, 2 ** 32 - 1, required=True)
        if "size" in obj and word != "array":
            raise self.error("\"size\" given for a field of type %s" % word, path + ".size")
        if word == "array":
            ftype.size = self._int(obj, "size", path, 1, 2 ** 31 - 1, required=True)
        if element:
            if word in ("vector", "array"):
                raise self.error("an element of a vector or array cannot be a %s" % word, path + ".type")
            self._check_keys(obj, ELEMENT_KEYS, GENERATOR_KEYS, path)
            self._text(obj, "comment", path)
        if word in ("vector", "array"):
            if "field" not in obj:
                raise self.error("a %s needs its element under \"field\"" % word, path)
            ftype.element = self._read_type(obj["field"], path + ".field", True)
        elif "field" in obj and not element:
            raise self.error("\"field\" given for a field of type %s" % word, path + ".field")
        return ftype

    def _read_struct(self, obj, path):
        self._check_keys(obj, STRUCT_KEYS, GENERATOR_KEYS, path)
        name = self._name(obj, path, "a struct")
        path = "%s(%s)" % (path, name)
        self._text(obj, "comment", path)
        fields = []
        members = {"toBinary": "the binary form", "fromBinary": "the binary form", "toJson": "the JSON form",
                   "fromJson": "the JSON form", "toString": "the text form", "check": "the stream check"}
        raw_fields = self._list(obj, "fields", path, required=True)
        if not raw_fields:
            raise self.error("a struct needs at least one field", path + ".fields")
        for index, raw in enumerate(raw_fields):
            field_path = "%s.fields[%d]" % (path, index)
            self._check_keys(raw, FIELD_KEYS, GENERATOR_KEYS, field_path)
            field_name = self._name(raw, field_path, "a field")
            field_path = "%s.fields[%d](%s)" % (path, index, field_name)
            self._text(raw, "comment", field_path)
            ftype = self._read_type(raw, field_path, False)
            optional = raw.get("optional", False)
            if not isinstance(optional, bool):
                raise self.error("\"optional\" must be true or false", field_path + ".optional")
            version_min = self._version_bound(raw, "versionMin", field_path, 0)
            version_max = self._version_bound(raw, "versionMax", field_path, self.version)
            if version_min > version_max:
                raise self.error("the range is empty: \"versionMin\" %d is above \"versionMax\" %d"
                                 % (version_min, version_max), field_path + ".versionMin")
            lower = names.lower_camel(field_name)
            upper = names.upper_camel(field_name)
            self._check_identifier(lower, field_path)
            for member in (lower, "edit" + upper, "set" + upper):
                if member in members:
                    raise self.error("the accessor %s clashes with %s" % (member, members[member]), field_path)
                members[member] = field_path
            fields.append(Field(field_name, ftype, optional, version_min, version_max, raw.get("default"), field_path))
        return Struct(self, name, fields, path, obj)

    def _read_message(self, obj, path):
        self._check_keys(obj, MESSAGE_KEYS, GENERATOR_KEYS, path)
        name = self._name(obj, path, "a message")
        path = "%s(%s)" % (path, name)
        self._text(obj, "comment", path)
        if "id" in obj and obj["id"] == 255:
            raise self.error("message id 255 is reserved for family definitions in packet logs", path + ".id")
        message_id = self._int(obj, "id", path, 1, 254, required=True)
        payload = None
        if "struct" in obj:
            ref = obj["struct"]
            ref_path = path + ".struct"
            self._check_keys(ref, PAYLOAD_KEYS, GENERATOR_KEYS, ref_path)
            if "type" in ref and ref["type"] != "struct":
                raise self.error("a message payload must be of type struct", ref_path + ".type")
            if not isinstance(ref.get("struct"), str):
                raise self.error("a message payload must name its struct under \"struct\"", ref_path)
            family = ref.get("family", self.name)
            if not isinstance(family, str):
                raise self.error("\"family\" must be a family name", ref_path + ".family")
            payload = Reference("struct", family, ref["struct"], ref_path + ".struct")
        self._check_identifier(names.lower_camel(name), path)
        return Message(message_id, name, payload, path)

    # -- after resolution --------------------------------------------------------------------

    def references(self):
        """Every reference of the definition, in definition order."""
        found = []

        def walk(ftype):
            if ftype.reference is not None:
                found.append(ftype.reference)
            if ftype.element is not None:
                walk(ftype.element)

        for bitfield in self.bitfields:
            for item in bitfield.items:
                if item.enum_reference is not None:
                    found.append(item.enum_reference)
        for struct in self.structs:
            for field in struct.fields:
                walk(field.ftype)
        for message in self.messages:
            if message.payload is not None:
                found.append(message.payload)
        return found

    def definition_text(self):
        return compact_text(self.document)


class Resolver:
    """Finds the definitions of other families below the search directories."""

    def __init__(self, search_dirs):
        self.search_dirs = []
        for directory in search_dirs:
            directory = os.path.abspath(directory)
            if directory not in self.search_dirs:
                self.search_dirs.append(directory)
        self._families = {}

    def add(self, family):
        self._families[family.name] = family

    def find(self, family_name, asking, path):
        if family_name in self._families:
            return self._families[family_name]
        try:
            names.split_words(family_name)
        except names.NameError_:
            raise GeneratorError("\"%s\" is not a family name" % family_name, asking.path, path)
        matches = []
        for directory in self.search_dirs:
            matches.extend(sorted(glob.glob(os.path.join(glob.escape(directory), "*", family_name + ".json"))))
        matches = sorted(set(os.path.abspath(m) for m in matches))
        if not matches:
            raise GeneratorError("no definition of the family \"%s\" (looked for */%s.json in %s)"
                                 % (family_name, family_name, ", ".join(self.search_dirs)), asking.path, path)
        if len(matches) > 1:
            raise GeneratorError("the family \"%s\" is defined more than once: %s"
                                 % (family_name, ", ".join(matches)), asking.path, path)
        family = Family(matches[0])
        self._families[family_name] = family
        return family


def load(definition_path, search_dirs):
    """Reads a definition, resolves every reference it makes and checks what needs them."""
    family = Family(definition_path)
    resolver = Resolver(search_dirs + [os.path.dirname(os.path.dirname(family.path))])
    resolver.add(family)
    for reference in family.references():
        other = resolver.find(reference.family_name, family, reference.path)
        pool = {"enum": other.enums, "bitfield": other.bitfields, "struct": other.structs}[reference.kind]
        for candidate in pool:
            if candidate.name == reference.name:
                reference.target = candidate
                break
        else:
            raise family.error("the %s \"%s\" is not defined by the family \"%s\""
                               % (reference.kind, reference.name, reference.family_name), reference.path)
    _check_defaults(family)
    _check_struct_cycles(family)
    return family


def _check_defaults(family):
    for struct in family.structs:
        for field in struct.fields:
            if field.default is None or field.optional:
                continue
            word = field.ftype.word
            path = field.path + ".default"
            if word == "bool":
                if field.default not in (True, False, 0, 1) or isinstance(field.default, float):
                    raise family.error("the default of a bool is true, false, 0 or 1", path)
            elif word in INTEGER_RANGES:
                value = field.default
                if isinstance(value, float) and value.is_integer():
                    value = int(value)
                if not _is_int(value):
                    raise family.error("the default of a %s must be a whole number" % word, path)
                low, high = INTEGER_RANGES[word]
                if value < low or value > high:
                    raise family.error("the default %d does not fit a %s" % (value, word), path)
            elif word in ("float", "double"):
                if not _is_number(field.default):
                    raise family.error("the default of a %s must be a number" % word, path)
            elif word == "enum":
                enum = field.ftype.reference.target
                if not isinstance(field.default, str) or enum.find_item(field.default) is None:
                    raise family.error("the default %s names no item of the enum %s"
                                       % (json.dumps(field.default), enum.name), path)


def _check_struct_cycles(family):
    """A struct cannot hold itself, directly or through other structs of its family."""
    local = {struct.name: struct for struct in family.structs}

    def contained(ftype):
        if ftype.word == "struct" and ftype.reference.target.family is family:
            yield ftype.reference.target
        if ftype.element is not None:
            yield from contained(ftype.element)

    state = {}

    def visit(struct, trail):
        if state.get(struct.name) == "done":
            return
        if state.get(struct.name) == "active":
            raise family.error("the struct %s holds itself (%s)" % (struct.name, " > ".join(trail + [struct.name])),
                               struct.path)
        state[struct.name] = "active"
        for field in struct.fields:
            for inner in contained(field.ftype):
                visit(local[inner.name], trail + [struct.name])
        state[struct.name] = "done"

    for struct in family.structs:
        visit(struct, [])
