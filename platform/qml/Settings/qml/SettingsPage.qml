import QtQuick

// The root of a settings page: its content, one item under the other, as
// wide as the page host. The host gives the page the model its group's
// registration made, as the page's `settings` property.
Column {
    width: parent ? parent.width : implicitWidth
    spacing: 10
}
