// The transfer server's relay takes whole messages out of a byte stream, finds the device a
// client names and rewrites URLs between the client's and the device's form; what a client or
// device sends may be cut anywhere or be hostile.
#include "RtspRelayText.h"

#include <gtest/gtest.h>

#include <string>

TEST(RtspRelayText, FindsWhereEachMessageEnds) {
    const std::string frame = std::string("$\x01\x00\x03", 4) + "abc";
    const std::string request = "OPTIONS rtsp://a/ RTSP/1.0\r\nCSeq: 1\r\n\r\n";
    const std::string withBody = "ANNOUNCE rtsp://a/ RTSP/1.0\r\ncontent-length: 4\r\n\r\nv=0\n";
    struct Case {
        const char* name;
        std::string bytes;
        long length;
    } cases[] = {
        {"empty", "", 0},
        {"frame", frame + "$", long(frame.size())},
        {"frame cut in its payload", frame.substr(0, 5), 0},
        {"frame cut in its length", frame.substr(0, 3), 0},
        {"request", request + "GET", long(request.size())},
        {"request cut in its head", request.substr(0, 20), 0},
        {"body counted, any header case", withBody, long(withBody.size())},
        {"body not all there", withBody.substr(0, withBody.size() - 1), 0},
        {"length not a number", "X rtsp://a/ RTSP/1.0\r\nContent-Length: -4\r\n\r\n", -1},
        {"length beyond the limit", "X rtsp://a/ RTSP/1.0\r\nContent-Length: 1048577\r\n\r\n", -1},
        {"head that never ends", std::string(kRtspMaxHead + 1, 'a'), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(RtspMessageLength(c.bytes.data(), c.bytes.size()), c.length) << c.name;
}

TEST(RtspRelayText, TakesTheDeviceFromATransferPath) {
    TransferDestination d;
    ASSERT_TRUE(ParseTransferUri("rtsp://127.0.0.1:7000/transfer/127.0.0.5/8554/ch1/0", d));
    EXPECT_EQ(d.address, "127.0.0.5");
    EXPECT_EQ(d.port, 8554);
    EXPECT_EQ(d.clientBase, "rtsp://127.0.0.1:7000/transfer/127.0.0.5/8554/");
    EXPECT_EQ(d.deviceBase, "rtsp://127.0.0.5:8554/");
    ASSERT_TRUE(ParseTransferUri("rtsp://s/transfer/%3A%3A1/554/ch1/1", d));
    EXPECT_EQ(d.deviceBase, "rtsp://[::1]:554/");

    const char* refused[] = {
        "rtsp://s/ch1/0",                              // no transfer path
        "http://s/transfer/127.0.0.5/554/ch1/0",       // not RTSP
        "rtsp://s/transfer/127.0.0.5/ch1/0",           // no port
        "rtsp://s/transfer/127.0.0.5/70000/ch1/0",     // port out of range
        "rtsp://s/transfer/127.0.0.5/0/ch1/0",         // port 0
        "rtsp://s/transfer//554/ch1/0",                // no address
        "rtsp://s/transfer/127.0.0.5%2/554/ch1/0",     // cut escape
        "rtsp://s/transfer/a%40b/554/ch1/0",           // "@" would become credentials
        "rtsp://s/transfer/a%0D%0Ab/554/ch1/0",        // a line break into the request
    };
    for (const char* uri : refused) EXPECT_FALSE(ParseTransferUri(uri, d)) << uri;
}

TEST(RtspRelayText, RewritesUrlsAndKeepsTheLengthTrue) {
    const std::string from = "rtsp://127.0.0.5:8554/";
    const std::string to = "rtsp://127.0.0.1:7000/transfer/127.0.0.5/8554/";
    const std::string sdp = "v=0\r\na=control:rtsp://127.0.0.5:8554/ch1/0/stream=0\r\n";
    const std::string answer = "RTSP/1.0 200 OK\r\nCSeq: 3\r\nContent-Base: rtsp://127.0.0.5:8554/ch1/0/\r\n"
                               "Content-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
    const std::string rewritten = RewriteRtspMessage(answer, from, to);
    EXPECT_NE(rewritten.find("Content-Base: " + to + "ch1/0/\r\n"), std::string::npos);
    const std::string newSdp = "v=0\r\na=control:" + to + "ch1/0/stream=0\r\n";
    EXPECT_NE(rewritten.find("Content-Length: " + std::to_string(newSdp.size()) + "\r\n\r\n" + newSdp),
              std::string::npos);
    EXPECT_EQ(RtspMessageLength(rewritten.data(), rewritten.size()), long(rewritten.size()));

    std::string frame("$\x00\x00\x16", 4);
    frame.append(from);  // 22 bytes of payload that look like a URL
    EXPECT_EQ(RewriteRtspMessage(frame, from, to), frame);  // media passes untouched
    EXPECT_EQ(RtspRequestUri("DESCRIBE " + to + "ch1/0 RTSP/1.0\r\nCSeq: 2\r\n\r\n"), to + "ch1/0");
    EXPECT_EQ(RtspRequestUri("garbage\r\n\r\n"), "");
    EXPECT_EQ(RtspCSeq("OPTIONS * RTSP/1.0\r\ncseq: 7\r\n\r\n"), "7");
}
