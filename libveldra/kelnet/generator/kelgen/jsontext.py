"""The compact definition text: what `jq -cSa .` prints for a document.

No white space outside strings, the keys of every object sorted by character
code, every character outside printable ASCII escaped, and numbers printed the
way jq prints a double: the shortest digits that read back the same value, in
fixed notation unless the decimal exponent is below -3 or far beyond the
digits (then "1e+17", "1.5e-05").
"""

import decimal
import json
import math


def generator_key(key):
    """Keys starting with "$" belong to the generator and never reach the text."""
    return key.startswith("$")


def strip_generator_keys(value):
    if isinstance(value, dict):
        return {k: strip_generator_keys(v) for k, v in value.items() if not generator_key(k)}
    if isinstance(value, list):
        return [strip_generator_keys(v) for v in value]
    return value


def format_number(number):
    value = float(number)
    if math.isnan(value) or math.isinf(value):
        raise ValueError("a definition holds no NaN or infinity")
    if value == 0:
        return "-0" if math.copysign(1.0, value) < 0 else "0"
    sign = "-" if value < 0 else ""
    digits_tuple = decimal.Decimal(repr(abs(value))).normalize().as_tuple()
    digits = "".join(str(d) for d in digits_tuple.digits)
    decpt = len(digits) + digits_tuple.exponent  # position of the decimal point
    if decpt <= -4 or decpt > len(digits) + 15:
        exponent = decpt - 1
        mantissa = digits[0] + ("." + digits[1:] if len(digits) > 1 else "")
        return "%s%se%s%02d" % (sign, mantissa, "-" if exponent < 0 else "+", abs(exponent))
    if decpt <= 0:
        return sign + "0." + "0" * (-decpt) + digits
    if decpt >= len(digits):
        return sign + digits + "0" * (decpt - len(digits))
    return sign + digits[:decpt] + "." + digits[decpt:]


def _dump(value, out):
    if value is None:
        out.append("null")
    elif value is True:
        out.append("true")
    elif value is False:
        out.append("false")
    elif isinstance(value, (int, float)):
        out.append(format_number(value))
    elif isinstance(value, str):
        out.append(json.dumps(value, ensure_ascii=True))
    elif isinstance(value, list):
        out.append("[")
        for index, item in enumerate(value):
            if index:
                out.append(",")
            _dump(item, out)
        out.append("]")
    elif isinstance(value, dict):
        out.append("{")
        for index, key in enumerate(sorted(value)):
            if index:
                out.append(",")
            out.append(json.dumps(key, ensure_ascii=True))
            out.append(":")
            _dump(value[key], out)
        out.append("}")
    else:
        raise TypeError("not a JSON value: %r" % (value,))


def compact_text(document):
    """The definition text of a parsed definition document."""
    out = []
    _dump(strip_generator_keys(document), out)
    return "".join(out)
