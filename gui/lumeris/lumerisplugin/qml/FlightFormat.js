.pragma library

// Texts shared by the flight list row and the tile.

function pad(value) {
    var text = String(Math.floor(value))
    return text.length < 2 ? "0" + text : text
}

// "mm:ss" of a duration in seconds.
function duration(seconds) {
    var total = Math.max(0, Math.floor(seconds))
    return pad(total / 60) + ":" + pad(total % 60)
}

// The flight's date as "MMM. dd, yyyy hh:mm" in the given locale.
function date(value, locale) {
    if (!value || isNaN(value.getTime()))
        return ""
    return value.toLocaleString(locale, "MMM. dd, yyyy hh:mm")
}
