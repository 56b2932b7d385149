#pragma once

#include <QList>
#include <QPointer>
#include <kelnetqt/Logger.h>
#include <kelnetqt/kelnetqt_export.h>

namespace kelnetqt {

class FamilyDispatcher;

// A packet log writer whose files start with one definition frame per listed
// family, in list order: a packet with a default header and one message of
// identifier (0xFF, 0xFF) whose content is the family's definition text in
// UTF-8. A reader thus learns every family's id and version from the file.
// The families are not owned; a family destroyed before a start is skipped.
class KELNETQT_EXPORT ExplicitLogger : public Logger
{
    Q_OBJECT

public:
    explicit ExplicitLogger(QObject* parent = nullptr);

    // A family listed twice is written twice; null is ignored.
    void addFamily(const FamilyDispatcher* family);
    void clearFamilies();
    // The listed families that still exist, in list order.
    QList<const FamilyDispatcher*> families() const;

protected:
    void initializeLog() override;

private:
    QList<QPointer<const FamilyDispatcher>> m_families;
};

} // namespace kelnetqt
