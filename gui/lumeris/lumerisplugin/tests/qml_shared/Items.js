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

// The most `measure` gives of a pixel of `item`'s area as drawn in
// `image`, a grab of `root` (1 for an item drawn outside the grab).
function strongestPixel(image, root, item, measure) {
    var area = item.mapToItem(root, Qt.rect(0, 0, item.width, item.height))
    var strongest = 1
    for (var y = Math.max(0, Math.floor(area.y)); y < Math.min(image.height, Math.ceil(area.y + area.height)); ++y) {
        for (var x = Math.max(0, Math.floor(area.x)); x < Math.min(image.width, Math.ceil(area.x + area.width)); ++x)
            strongest = Math.max(strongest, measure(image.pixel(x, y)))
    }
    return strongest
}
