.pragma library

// Turns a file URL into a local path: "file:///home/u/a.jpg" gives
// "/home/u/a.jpg"; a "file:" form without the three slashes loses the
// scheme only. What the URL escapes ("%22" for a double quote, "%25" for a
// percent sign, "%23" for "#") is read back; a plain path is taken as it is.
function clean(path) {
    var rest = String(path)
    var hadSlashes = false
    var url = rest.indexOf("file:") === 0
    if (rest.indexOf("file:///") === 0) {
        rest = rest.substring(8)
        hadSlashes = true
    } else if (url) {
        rest = rest.substring(5)
    }
    if (url) {
        try {
            rest = decodeURIComponent(rest)
        } catch (error) {
            // Escapes of bytes that are not UTF-8 text: left as they are.
        }
    }
    if (Qt.platform.os === "windows")
        return rest
    if (hadSlashes || rest.charAt(0) !== "/")
        return "/" + rest
    return rest
}

// The file URL of a local path, the other way: each name in it is escaped,
// so that a "#", "?" or "%" stays part of the path.
function fileUrl(path) {
    var text = String(path)
    var names = text.split("/").map(encodeURIComponent)
    return (text.charAt(0) === "/" ? "file://" : "file:///") + names.join("/")
}
