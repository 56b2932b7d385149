.pragma library

// The WCAG contrast of colours as QML gives them (channels from 0 to 1).

function luminance(c) {
    function linear(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b)
}

// From 1 (the same) to 21 (black on white).
function ratio(a, b) {
    var la = luminance(a), lb = luminance(b)
    return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
}

// Of `first` and `second`, the one that stands out more from `background`
// (`first` when they stand out alike).
function legibleOn(background, first, second) {
    return ratio(background, second) > ratio(background, first) ? second : first
}

// `background`, or, when `text` reads less than `minimum`:1 on it, the
// nearest shade of it on which it does: darker under a light text, lighter
// under a dark one.
function readableBackground(text, background, minimum) {
    var shade = background
    var darken = luminance(text) > luminance(background)
    for (var i = 0; i < 40 && ratio(text, shade) < minimum; ++i)
        shade = darken ? Qt.darker(shade, 1.05) : Qt.lighter(shade, 1.05)
    return shade
}
