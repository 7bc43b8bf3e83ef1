/*
 * Runs the GUI tests under one QApplication that outlives them all; a listener cancels leftover
 * modal watches after each test, before the next one can open a window.
 */
#include "tests/GuiTestSupport.h"
#include "resources/GuiResources.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
class TDropModalWatches : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo&) override { CancelModalWatches(); }
};
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane"));
    InitGuiResources();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TDropModalWatches);
    return RUN_ALL_TESTS();
}
