// Answers to input requests land in the input record with the host's byte layout.
#include <cstring>
#include <numbers>
#include <string>

#include "host/input_answer.h"
#include "host_fixture.h"

namespace {

// Plays both sides of an input request: a get call names the caller's record and variable, then an
// answer call fills them in. The checks read raw bytes, because the offsets themselves are what
// must hold. Record and variable have to stay alive until the answer, which is written after the
// get call has returned.
class InputAnswer : public HostTest {};

TEST_F(InputAnswer, PointAnswerLayout) {
    inputRec in;
    // With every byte preset to 0xAA, a zero at byte 0 can only come from the answer.
    std::memset(in.bytes, 0xAA, sizeof in.bytes);
    int32_t code = 0;
    getpoint(in, code);
    EXPECT_NE(code, 0);
    std::string err;
    ASSERT_TRUE(host::answerPoint(h, {1.5, -2, 3}, err)) << err;
    EXPECT_EQ(in.bytes[0], 0);
    double xyz[3];
    // The doubles start at the odd offset 1, so they are copied out and not read through a cast
    // pointer.
    std::memcpy(xyz, in.bytes + 1, sizeof xyz);
    EXPECT_EQ(xyz[0], 1.5);
    EXPECT_EQ(xyz[1], -2);
    EXPECT_EQ(xyz[2], 3);
    getpointp(in, 5, 1, code);
    EXPECT_EQ(h.request().arg1, 5);
    ASSERT_TRUE(host::answerKey(h, 1001, err));
    EXPECT_EQ(in.bytes[0], 2);
    int32_t key;
    // 25 is 1 + 3 * 8: the key follows the flag byte and the three coordinates.
    std::memcpy(&key, in.bytes + 25, 4);
    EXPECT_EQ(key, 1001);
}

TEST_F(InputAnswer, ValueAnswerLayoutAndRequestCodes) {
    inputRec in{};
    double dis = 0;
    int32_t n = 0, c1 = 0, c2 = 0, c3 = 0;
    getdis(dis, in, c1);
    std::string err;
    setStyles(0, 1, 4);
    EXPECT_FALSE(host::answerPoint(h, {0, 0, 0}, err)) << "a point at a distance request";
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(host::answerText(h, "ten feet", err));
    ASSERT_TRUE(host::answerText(h, "10'-6 1/2\"", err)) << err;
    // 126.5 inches at 32 units to the inch.
    EXPECT_EQ(dis, 4048);
    EXPECT_EQ(in.bytes[8], 0);
    getint(n, in, c2);
    ASSERT_TRUE(host::answerKey(h, 27, err));
    EXPECT_EQ(in.bytes[8], 1);
    int32_t key;
    // Here the flag is at byte 8, so the key starts at 9.
    std::memcpy(&key, in.bytes + 9, 4);
    EXPECT_EQ(key, 27);
    callGlobalesc(in, c3);
    EXPECT_NE(c1, c2);
    EXPECT_NE(c2, c3);
    EXPECT_NE(c1, c3);
    EXPECT_FALSE(host::requestNeedsInput(h.request()));
    h.recordDisplay = true;
    host::performHostKey(h);
    ASSERT_FALSE(h.displayLog.empty());
    EXPECT_EQ(h.displayLog.back().kind, host::DisplayEvent::HostKey);
}

TEST_F(InputAnswer, AngleAnswerCarriesAHandle) {
    inputRec in{};
    writeInt32(in, 8, 10);
    double ang = 0;
    int32_t code = 0;
    getang(ang, in, code);
    setStyles(0, 1, 4);
    std::string err;
    ASSERT_TRUE(host::answerText(h, "90", err)) << err;
    EXPECT_NEAR(ang, std::numbers::pi / 2, 1e-12);
    uint32_t handle;
    std::memcpy(&handle, in.bytes, 4);
    EXPECT_EQ(host_resolve_handle(handle), &ang);
    // A number that was not handed out must resolve to null.
    EXPECT_EQ(host_resolve_handle(handle + 1000), nullptr);
}

}  // namespace
