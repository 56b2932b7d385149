#include <coretools/OwnFileNotices.h>

#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using korv::OwnFileNotices;

namespace {

/// Texts of this test only: the notices are the process's.
QString text(const char* what)
{
    return QStringLiteral("OwnFileNoticesTest: %1").arg(QLatin1String(what));
}

// What is told before anybody shows it is kept and shown, in order, once a
// receiver comes; each text once, whoever tells it again and from whichever
// thread; without a receiver, texts wait for the next.
TEST(OwnFileNotices, EachTextReachesTheReceiverOnceAndInOrder)
{
    OwnFileNotices::tell(text("settings"));
    OwnFileNotices::tell(text("log"));
    OwnFileNotices::tell(text("settings"));
    QStringList shown;
    OwnFileNotices::setReceiver([&shown](const QString& told) {
        if (told.startsWith(QLatin1String("OwnFileNoticesTest")))
            shown << told;
    });
    EXPECT_EQ(shown, QStringList({text("settings"), text("log")}));

    std::unique_ptr<QThread> worker(QThread::create([] {
        OwnFileNotices::tell(text("store"));
        OwnFileNotices::tell(text("log"));
    }));
    worker->start();
    worker->wait();
    EXPECT_EQ(shown, QStringList({text("settings"), text("log"), text("store")}));

    OwnFileNotices::setReceiver(nullptr);
    OwnFileNotices::tell(text("user file"));
    EXPECT_EQ(shown.size(), 3);
    OwnFileNotices::setReceiver([&shown](const QString& told) { shown << told; });
    OwnFileNotices::setReceiver(nullptr);
    EXPECT_EQ(shown.last(), text("user file"));
    EXPECT_EQ(OwnFileNotices::told().count(text("log")), 1);
}

} // namespace
