#pragma once

#include <QObject>

namespace korv {

class CoreSettings;

/// Whether the user has still to answer the analytics opt-in question.
///
/// `showPopup` is true without settings or while the opt-in is not
/// accepted; `showPopupChanged` follows every `optInAcceptedChanged` of the
/// settings. `save` accepts the opt-in, then stores the analytics choice.
class StartupPopupModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showPopup READ showPopup NOTIFY showPopupChanged)

public:
    StartupPopupModel(CoreSettings* settings, QObject* parent);
    ~StartupPopupModel() override;

    bool showPopup() const;

    /// Accepts the opt-in and turns analytics on or off; nothing without
    /// settings.
    Q_INVOKABLE void save(bool analytics);

Q_SIGNALS:
    void showPopupChanged();

private:
    CoreSettings* m_settings;
};

} // namespace korv
