#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "common/TerminationSignal.h"

namespace {

// SIGTERM reaches the handler through the event loop instead of ending the process.
TEST(TerminationSignal, SigtermRunsTheHandlerInTheEventLoop) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    int calls = 0;
    {
        common::CTerminationSignal term([&] { ++calls; });
        ASSERT_TRUE(term.Installed());
        // A second instance cannot take the signal while the first holds it.
        common::CTerminationSignal second([] {});
        EXPECT_FALSE(second.Installed());

        ASSERT_EQ(::raise(SIGTERM), 0);
        EXPECT_EQ(calls, 0) << "the handler must not run inside the signal handler";
        QElapsedTimer timer;
        timer.start();
        while (calls == 0 && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(term.Count(), 1);
    }
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    EXPECT_EQ(current.sa_handler, SIG_DFL) << "the default disposition is restored";
}

}  // namespace
