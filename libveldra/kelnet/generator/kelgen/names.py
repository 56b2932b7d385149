"""Name forms: how a definition name becomes a class, accessor, JSON or text name.

A name is split into words, then the words are joined again:

* a word ends before an upper-case letter that follows a lower-case letter
  ("subComponent" = sub, Component);
* an upper-case run followed by a lower-case letter gives its last letter to
  the next word ("PWMSettings" = PWM, Settings);
* a word ends at every change from letter to digit ("Bat0Percent" = Bat, 0,
  Percent);
* a digit run keeps the lower-case letters that directly follow it
  ("collisionsCount10g" = collisions, Count, 10g; "voltage1v2" = voltage, 1v,
  2), while an upper-case letter after a digit starts a new word
  ("collisionCounter10G" = collision, Counter, 10, G);
* underscores separate words and are dropped.
"""

import re

_VALID = re.compile(r"^[A-Za-z0-9_]+$")


class NameError_(ValueError):
    """A definition name that cannot be split into words."""


def split_words(name):
    if not isinstance(name, str) or not name or not _VALID.match(name):
        raise NameError_("'%s' is not a name made of letters, digits and underscores" % (name,))
    words = []
    current = ""
    for char in name:
        if char == "_":
            if current:
                words.append(current)
            current = ""
            continue
        if not current:
            current = char
            continue
        previous = current[-1]
        if char.isdigit():
            if previous.isdigit():
                current += char
            else:
                words.append(current)
                current = char
        elif char.islower():
            if previous.isupper() and len(current) >= 2 and current.isalpha() and current.isupper():
                # The last capital of a capital run starts the next word.
                words.append(current[:-1])
                current = current[-1] + char
            else:
                current += char
        else:  # upper case
            if previous.isupper():
                current += char
            else:
                words.append(current)
                current = char
    if current:
        words.append(current)
    if not words:
        raise NameError_("'%s' holds no word" % (name,))
    return words


def _capitalise(word):
    return word[0].upper() + word[1:].lower()


def upper_camel(name):
    return "".join(_capitalise(word) for word in split_words(name))


def lower_camel(name):
    upper = upper_camel(name)
    return upper[0].lower() + upper[1:]


def snake(name):
    return "_".join(word.lower() for word in split_words(name))
