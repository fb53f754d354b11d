// The driver's notification, lost lines, open failures and device lists, over pty pairs and
// a made-up /dev.
#include "platform/comm/comm_driver.h"
#include "platform/comm/serial_device.h"
#include "platform/sys/io_watch.h"
#include "tests/platform/comm/pty_pair.h"
#include "tests/support/scratch_dir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ui/application.h"

namespace {

class CommNotifyTest : public ::testing::Test {
protected:
    // Each test gets its own pty, and COM1 is mapped to its near end before the test body runs, so
    // a later OpenComm("COM1") reaches this pty and no real port.
    void SetUp() override {
        pty_ = std::make_unique<TPtyPair>();
        MapCom1(pty_->DevicePath());
    }
    void TearDown() override {
        // Tests that close the port themselves set id_ back to -1, which keeps this from closing
        // the same id twice.
        if (id_ >= 0)
            CloseComm(id_);
        SetCommProfilePath("");
    }
    void MapCom1(const std::string& path) {
        // The unnamed stream is destroyed at the end of the statement, so the INI file is written
        // and closed before its path goes to the driver on the next line.
        std::ofstream(dir_.File("zvwin.ini")) << "[Ports]\nCOM1=" << path << "\n";
        SetCommProfilePath(dir_.File("zvwin.ini"));
    }
    // The queue sizes are parameters because some tests need a queue small enough to fill. Id 0 is
    // expected since ids count from zero: COM1 is 0, COM2 is 1.
    void OpenWithNotify(uint16_t in = 8192, uint16_t out = 8192) {
        id_ = OpenComm("COM1", in, out);
        ASSERT_EQ(id_, 0) << CommOpenProblem();
        // The callback holds this, so the port must be closed before the fixture goes; TearDown
        // does that when the test has not.
        ASSERT_EQ(EnableCommNotification(id_, [this] { ++calls_; }), 0);
    }
    std::string ReadAll() {
        std::string got;
        char buf[512];
        int n;
        // A negative result still carries bytes: its size is the count and its sign tells of a
        // pending error. Only 0 ends the loop, so an error does not cut the text short.
        while ((n = ReadComm(id_, buf, sizeof buf)) != 0)
            got.append(buf, size_t(std::abs(n)));
        return got;
    }
    COMSTAT Status() {
        COMSTAT st{};
        // Asking for the status also takes the pending error flags, so a test that checks those
        // flags must do so before it calls this helper.
        GetCommError(id_, &st);
        return st;
    }

    TScratchDir dir_;
    // Members are destroyed after TearDown, so the port is closed while the far end is still open
    // and no hang-up is caused by the cleanup itself.
    std::unique_ptr<TPtyPair> pty_;
    int id_ = -1;
    int calls_ = 0;
};

TEST_F(CommNotifyTest, ReceivedBytesNotifyOnceAndAnIdleLineNever) {
    OpenWithNotify();
    EXPECT_EQ(PollIoWatches(50), 0);
    EXPECT_EQ(calls_, 0) << "an idle line runs nothing";
    pty_->Send("hello");
    ASSERT_EQ(PollIoWatches(2000), 1);
    EXPECT_EQ(calls_, 1);
    // The driver read the bytes before telling: they are in the receive queue already.
    EXPECT_EQ(ReadAll(), "hello");
    EXPECT_EQ(PollIoWatches(50), 0);
    EXPECT_EQ(calls_, 1);
    // A null callback turns notification off. The byte sent next must leave both the poll result
    // at 0 and the count at 1.
    EXPECT_EQ(EnableCommNotification(id_, nullptr), 0);
    pty_->Send("x");
    EXPECT_EQ(PollIoWatches(50), 0);
    EXPECT_EQ(calls_, 1);
    // Id 5 was not opened here, so asking for its notification gives the bad-id error.
    EXPECT_EQ(EnableCommNotification(5, [] {}), IE_BADID);
}

TEST_F(CommNotifyTest, FullReceiveQueueStopsTheWatchUntilTheProgramReads) {
    OpenWithNotify(16, 64);
    // With a 16-byte queue, 16 of the 100 bytes are taken and 84 stay in the device.
    pty_->Send(std::string(100, 'a'));
    ASSERT_EQ(PollIoWatches(2000), 1);
    EXPECT_EQ(Status().cbInQue, 16);
    // Bytes still wait in the device, but there is no room: no callbacks.
    EXPECT_EQ(PollIoWatches(50), 0);
    EXPECT_EQ(calls_, 1);
    // Reading makes room, and the driver refills the queue from the device at once.
    EXPECT_EQ(ReadAll(), std::string(100, 'a'));
    EXPECT_EQ(calls_, 1);
    // The one new byte shows that the watch, off while the queue was full, came back after the
    // reads.
    pty_->Send("z");
    EXPECT_EQ(PollIoWatches(2000), 1) << "with room again the device is watched";
    EXPECT_EQ(calls_, 2);
}

TEST_F(CommNotifyTest, RoomToWriteNotifiesOnlyWhileBytesWait) {
    OpenWithNotify(8192, 8192);
    // One block is half the transmit queue, so the queue fills quickly once the device takes no
    // more.
    const std::string block(4096, 'w');
    // Fill the device until bytes stay in the transmit queue and no room comes back.
    bool full = false;
    for (int i = 0; i < 400 && !full; ++i) {
        // The result is ignored on purpose of the loop: a nearly full queue need not take a whole
        // block, and only the state after the poll decides.
        WriteComm(id_, block.data(), int(block.size()));
        // Full means two things at once: nothing ran during the poll, and bytes are still queued.
        // An empty queue alone would also keep the poll at 0.
        full = PollIoWatches(20) == 0 && Status().cbOutQue > 0;
    }
    ASSERT_TRUE(full) << "the pty never filled";
    // Filling may have run callbacks of its own, so counting starts afresh here.
    calls_ = 0;
    EXPECT_EQ(PollIoWatches(50), 0) << "a full device is not writable";
    EXPECT_EQ(calls_, 0);
    // The far end reads: room comes back, the driver sends and then tells.
    size_t drained = pty_->ReceiveNow().size();
    EXPECT_GT(drained, 0u);
    EXPECT_EQ(PollIoWatches(2000), 1);
    EXPECT_EQ(calls_, 1);
    // The pty may hold less than the driver has queued, so reading the far end and polling must
    // alternate until the queue is empty. The bound of 400 rounds keeps a stuck line from hanging
    // the test.
    for (int i = 0; i < 400 && Status().cbOutQue > 0; ++i) {
        drained += pty_->ReceiveNow().size();
        PollIoWatches(20);
    }
    EXPECT_EQ(Status().cbOutQue, 0);
    // How many callbacks the draining takes is not fixed, so the count is noted here and compared
    // afterwards.
    const int calls = calls_;
    // This last read leaves the device with room. A write watch left on would now fire at every
    // poll, though there is nothing to send.
    pty_->ReceiveNow();
    EXPECT_EQ(PollIoWatches(50), 0) << "nothing to write: the write watch is off";
    EXPECT_EQ(calls_, calls);
}

TEST_F(CommNotifyTest, HangupIsReportedOnceAndTheWatchRemoved) {
    OpenWithNotify();
    // The bytes are polled into the receive queue before the hang-up, which lets the test tell
    // queued data from data lost with the line.
    pty_->Send("last");
    ASSERT_EQ(PollIoWatches(2000), 1);
    pty_->Hangup();
    ASSERT_EQ(PollIoWatches(2000), 1);
    // One call came for the bytes and one for the hang-up.
    EXPECT_EQ(calls_, 2);
    EXPECT_TRUE(CommLineLost(id_));
    COMSTAT st{};
    // GetCommError is called directly, before Status(), because the first call takes the flag and
    // the second has to find it gone.
    EXPECT_EQ(GetCommError(id_, &st) & CE_IOE, CE_IOE);
    EXPECT_EQ(GetCommError(id_, &st) & CE_IOE, 0) << "reported once";
    EXPECT_EQ(ReadAll(), "last") << "bytes received before stay readable";
    EXPECT_EQ(WriteComm(id_, "x", 1), 0);
    EXPECT_EQ(Status().cbOutQue, 0);
    // A hung-up descriptor stays ready for good, so a watch kept on it would run the callback on
    // each poll.
    EXPECT_EQ(PollIoWatches(100), 0) << "the dead descriptor is not watched";
    EXPECT_EQ(calls_, 2);
    EXPECT_EQ(CloseComm(id_), 0);
    id_ = -1;
}

TEST_F(CommNotifyTest, HangupSeenWithoutNotificationToo) {
    id_ = OpenComm("COM1", 256, 256);
    ASSERT_EQ(id_, 0);
    EXPECT_FALSE(CommLineLost(id_));
    // No watch is set and nothing is polled here, so CommLineLost has to find the hang-up by
    // itself.
    pty_->Hangup();
    EXPECT_TRUE(CommLineLost(id_));
    EXPECT_FALSE(CommLineLost(7));
}

TEST_F(CommNotifyTest, ReopenWhenTheDeviceIsBack) {
    const std::string link = dir_.File("ttyLINK");
    // COM1 is mapped to a link, which can be removed and pointed at another pty while the mapping
    // stays the same, as with an adapter's node.
    ASSERT_EQ(symlink(pty_->DevicePath().c_str(), link.c_str()), 0);
    MapCom1(link);
    OpenWithNotify();
    pty_->Hangup();
    PollIoWatches(2000);
    ASSERT_TRUE(CommLineLost(id_));
    CloseComm(id_);
    id_ = -1;
    // The adapter's node goes with it (the pty's number may go to another program's pty).
    ASSERT_EQ(unlink(link.c_str()), 0);
    EXPECT_LT(OpenComm("COM1", 256, 256), 0);
    EXPECT_EQ(CommOpenFailure().kind, TCommFailure::NoDevice) << CommOpenProblem();
    // The adapter comes back under the same name.
    TPtyPair again;
    ASSERT_EQ(symlink(again.DevicePath().c_str(), link.c_str()), 0);
    id_ = OpenComm("COM1", 256, 256);
    ASSERT_EQ(id_, 0) << CommOpenProblem();
    EXPECT_FALSE(CommLineLost(id_));
    // A successful open clears the reason left by the failed one.
    EXPECT_EQ(CommOpenFailure().kind, TCommFailure::None);
    WriteComm(id_, "ok", 2);
    // Reading at the new pair's far end proves that the reopened port follows the link to the new
    // device.
    EXPECT_EQ(again.Receive(2), "ok");
}

TEST(CommNotifyQt, NotificationRunsFromTheEventLoop) {
    TScratchDir dir;
    TPtyPair pty;
    std::ofstream(dir.File("zvwin.ini")) << "[Ports]\nCOM1=" << pty.DevicePath() << "\n";
    SetCommProfilePath(dir.File("zvwin.ini"));
    // The application object has to exist before the event loop and the timers are used.
    TApplication app("test", 0, nullptr);
    int id = OpenComm("COM1", 256, 256);
    ASSERT_EQ(id, 0) << CommOpenProblem();
    QEventLoop loop;
    int calls = 0;
    // The callback refers to locals of this test, so the port is closed before they go out of
    // scope.
    EnableCommNotification(id, [&] {
        ++calls;
        loop.quit();
    });
    // A zero timer fires only once the loop runs, so the byte arrives while the loop is waiting.
    QTimer::singleShot(0, [&] { pty.Send("q"); });
    // If no notification comes, this ends the loop after three seconds and the check on calls
    // fails instead of the test hanging.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(calls, 1);
    char c = 0;
    EXPECT_EQ(ReadComm(id, &c, 1), 1);
    EXPECT_EQ(c, 'q');
    CloseComm(id);
    SetCommProfilePath("");
}

// Open failures and the reason each gives.
TEST(CommOpenFailureTest, EachReasonIsTold) {
    TScratchDir dir;
    std::ofstream(dir.File("plain")) << "not a tty";
    std::ofstream(dir.File("locked")) << "";
    ASSERT_EQ(chmod(dir.File("locked").c_str(), 0), 0);
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0700), 0);
    struct TCase {
        std::string path;
        TCommFailure kind;
        int code;
        const char* words;
    };
    // A missing node and a plain file give the same return code, so only the kind and the words
    // tell them apart.
    std::vector<TCase> cases = {
        {dir.File("missing"), TCommFailure::NoDevice, IE_HARDWARE, "does not exist"},
        {dir.File("plain"), TCommFailure::NotSerial, IE_HARDWARE, "is not a serial line"},
        {dir.File("folder"), TCommFailure::Other, IE_NOPEN, "cannot be opened"},
    };
    if (geteuid() != 0) // the superuser is never refused
        cases.push_back(
            {dir.File("locked"), TCommFailure::NoPermission, IE_NOPEN, "Permission denied"});
    for (const TCase& c : cases) {
        // Opening the stream empties the file, so each round has a single COM2 line, and the path
        // is set again after the change.
        std::ofstream(dir.File("zvwin.ini")) << "[Ports]\nCOM2=" << c.path << "\n";
        SetCommProfilePath(dir.File("zvwin.ini"));
        EXPECT_EQ(OpenComm("COM2", 64, 64), c.code) << c.path;
        TCommOpenFailure f = CommOpenFailure();
        EXPECT_EQ(f.kind, c.kind) << c.path;
        // Ports count from zero, so COM2 is port 1.
        EXPECT_EQ(f.port, 1);
        EXPECT_EQ(f.path, c.path);
        EXPECT_NE(CommOpenProblem().find(c.words), std::string::npos) << CommOpenProblem();
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix.
        EXPECT_EQ(CommOpenProblem().rfind("COM2: ", 0), 0u) << CommOpenProblem();
        if (c.kind == TCommFailure::NoPermission) {
            EXPECT_FALSE(f.group.empty());
        }
    }
    EXPECT_EQ(OpenComm("LPT1", 64, 64), IE_BADID);
    EXPECT_EQ(CommOpenFailure().kind, TCommFailure::NoSuchPort);
    SetCommProfilePath("");
}

TEST(CommOpenFailureTest, InUseHereAndAfterASuccessNone) {
    TScratchDir dir;
    TPtyPair pty;
    std::ofstream(dir.File("zvwin.ini")) << "[Ports]\nCOM4=" << pty.DevicePath() << "\n";
    SetCommProfilePath(dir.File("zvwin.ini"));
    int id = OpenComm("COM4", 64, 64);
    // COM4 gives id 3, the port's number less one.
    ASSERT_EQ(id, 3);
    EXPECT_EQ(CommOpenFailure().kind, TCommFailure::None);
    EXPECT_EQ(CommOpenProblem(), "");
    // The second open is refused by the driver while the first id stays valid, and that id is the
    // one closed below.
    EXPECT_EQ(OpenComm("COM4", 64, 64), IE_OPEN);
    EXPECT_EQ(CommOpenFailure().kind, TCommFailure::InUse);
    CloseComm(id);
    SetCommProfilePath("");
}

TEST(CommDeviceMapping, WrittenToThePortsSectionAndRemoved) {
    TScratchDir dir;
    EXPECT_FALSE(SetCommDevicePath(0, "/dev/ttyUSB0")) << "no INI file yet";
    SetCommProfilePath(dir.File("zvwin.ini"));
    // Index 2 stands for COM3, as the line looked for in the file shows.
    EXPECT_TRUE(SetCommDevicePath(2, "/dev/ttyUSB0"));
    EXPECT_EQ(CommDevicePath(2), "/dev/ttyUSB0");
    // The file is read directly, so the mapping is shown to be on disk and not only in the
    // driver's memory.
    std::ifstream in(dir.File("zvwin.ini"));
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("[Ports]"), std::string::npos) << text;
    EXPECT_NE(text.find("COM3=/dev/ttyUSB0"), std::string::npos) << text;
    EXPECT_TRUE(SetCommDevicePath(2, ""));
    // With the mapping gone the default path returns, built from the same zero-based index.
    EXPECT_EQ(CommDevicePath(2), "/dev/ttyS2");
    EXPECT_FALSE(SetCommDevicePath(9, "/dev/ttyUSB0"));
    SetCommProfilePath("");
}

TEST(CommDeviceList, PresentDevicesInNumberOrder) {
    TScratchDir dev, sys;
    // The tens check ordering by number, since by text ttyUSB10 would come before ttyUSB2. The
    // last four names look similar or are unrelated and must be left out.
    for (const char* name : {"ttyS0", "ttyS1", "ttyS2", "ttyS10", "ttyUSB10", "ttyUSB2", "ttyACM0",
                             "ttyprintk", "tty5", "ttySx", "null"})
        std::ofstream(dev.File(name)) << "";
    ASSERT_EQ(mkdir(dev.File("serial").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dev.File("serial/by-id").c_str(), 0700), 0);
    // The target is relative to the link's own folder, so it leads two levels up to ttyUSB2 in the
    // made-up /dev.
    ASSERT_EQ(symlink("../../ttyUSB2", dev.File("serial/by-id/usb-Maker_Cable-if00").c_str()), 0);
    // The kernel's port types: ttyS0 and ttyS10 have a UART, ttyS1 none; ttyS2 cannot tell
    // and, a plain file here, is no serial line.
    for (auto [name, type] : {std::pair{"ttyS0", "4"}, {"ttyS1", "0"}, {"ttyS10", "4"}}) {
        ASSERT_EQ(mkdir(sys.File(name).c_str(), 0700), 0);
        std::ofstream(sys.File(std::string(name) + "/type")) << type << "\n";
    }
    // Within a family the order is by number, and the families follow one another: ttyS, ttyUSB,
    // ttyACM, then the by-id names. ttyUSB2 therefore appears twice, as a node and through its
    // link.
    std::vector<std::string> want = {
        dev.File("ttyS0"),    dev.File("ttyS10"),  dev.File("ttyUSB2"),
        dev.File("ttyUSB10"), dev.File("ttyACM0"), dev.File("serial/by-id/usb-Maker_Cable-if00")};
    EXPECT_EQ(ListSerialDevices(dev.Path(), sys.Path()), want);
    EXPECT_TRUE(ListSerialDevices(dev.File("nothing"), sys.Path()).empty());
}

} // namespace
