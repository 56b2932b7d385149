.pragma library

// Turns a file URL into a local path: "file:///home/u/a.jpg" gives
// "/home/u/a.jpg"; a "file:" form without the three slashes loses the
// scheme only.
function clean(path) {
    var rest = String(path)
    var hadSlashes = false
    if (rest.indexOf("file:///") === 0) {
        rest = rest.substring(8)
        hadSlashes = true
    } else if (rest.indexOf("file:") === 0) {
        rest = rest.substring(5)
    }
    if (Qt.platform.os === "windows")
        return rest
    if (hadSlashes || rest.charAt(0) !== "/")
        return "/" + rest
    return rest
}
