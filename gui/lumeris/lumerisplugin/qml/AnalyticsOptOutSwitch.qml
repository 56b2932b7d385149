import QtQuick
import Panel 1.0 as P

// The usage analytics consent switch: `checked` is the consent.
P.Switch {
    id: root
    identifier: "analytics_optin_switch"
    title: qsTr("<b>LUMERIS ANALYTICS</b> - Required")

    Text {
        width: parent.width
        wrapMode: Text.Wrap
        textFormat: Text.StyledText
        color: palette.windowText
        text: qsTr("As part of the beta of this software, Korvane is recording data about the usage of this tool.<br>This includes:<br>- drone identification<br>- flight time<br>- mapping success rate<br>- most frequently used features<br>- operating system version.<br> It will help Korvane improve the user workflows to offer a faster and smoother experience.")
    }
}
