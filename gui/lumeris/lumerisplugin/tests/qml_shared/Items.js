.pragma library

// Helpers the Lumeris screen tests share.

// The first item named `name` (objectName) in the tree under `item`, the
// item itself included, depth first; null when there is none.
function child(item, name) {
    if (item.objectName === name)
        return item
    for (var i = 0; i < item.children.length; ++i) {
        var found = child(item.children[i], name)
        if (found)
            return found
    }
    return null
}
