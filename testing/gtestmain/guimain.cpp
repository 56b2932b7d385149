// The main() of GoogleTest programs that paint or load images: a
// QGuiApplication (on the offscreen platform unless one is chosen) exists for
// the whole run. Linked as objects, it takes the place of the shared main().
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
