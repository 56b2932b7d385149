#pragma once

#include <colorsmodel/colorsmodel_export.h>

#include <QGuiApplication>
#include <QObject>
#include <QPalette>
#include <QPointer>

namespace korv {

/// Holds the application's dark and light palettes and which one is in use.
///
/// - `get()` returns the process-wide instance, created without parent on
///   first use (and again after it was destroyed). It starts dark.
/// - `setDark(dark)` chooses the palette; when the choice changes it emits
///   `darkChanged` and `currentChanged`. Whenever a QGuiApplication exists,
///   the chosen palette is also made the application palette, so every Qt
///   Quick control (whose `palette` derives from it) follows; that happens on
///   every call, so a palette chosen before the application existed is
///   applied by the first call after it. Qt Quick gives a window made after
///   the application palette was set a copy that marks no colour as set, so
///   the Quick Controls in it would draw with their style's own palette; so
///   from the first call on, every top-level window that is shown is told
///   of the application palette as the windows that existed were, and its
///   controls draw in it. Qt Quick does not hand a palette change into the
///   pop-ups a window's overlay shows, so the items of every pop-up are told
///   of the application palette as it opens and whenever the palette is
///   chosen again.
/// - `dark()` and `light()` give the two palettes; `current()` the chosen one.
///   Both palettes set every colour role of the active and inactive groups,
///   and the disabled group's text roles greyed (a grey that still reads at
///   3:1 or better on the window and its panels).
class COLORSMODEL_EXPORT PalettesManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark WRITE setDark NOTIFY darkChanged)

public:
    explicit PalettesManager(QObject* parent = nullptr);
    ~PalettesManager() override;

    static PalettesManager* get();

    bool isDark() const;
    void setDark(bool dark);

    static QPalette dark();
    static QPalette light();
    QPalette current() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void darkChanged();
    void currentChanged();

private:
    static QPointer<PalettesManager> m_instance;
    bool m_dark = true;
    QPointer<QGuiApplication> m_watchedApplication;
};

} // namespace korv
