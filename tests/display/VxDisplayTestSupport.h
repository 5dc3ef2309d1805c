#pragma once
// Fixtures of the display tests: an engine with a
// log and a message server, scripted dialogs and a recorder of broadcasts.

#include "engine/kernel/IVxServer.h"
#include "engine/kernel/VxEngine.h"
#include "engine/kernel/VxError.h"
#include "engine/kernel/VxServer.h"
#include "engine/kernel/VxServerObject.h"
#include "engine/storage/IVxInputStream.h"
#include "support/VxTestSupport.h"
#include "platform/os/VxOsDialogs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::vector<uint8_t> vxReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Remembers every message it receives.
class VxMessageRecorder : public VxServerObject {
public:
    VxMessageRecorder() : VxServerObject(0) {}
    bool receive(const VxMessage& message) override
    {
        received.push_back(message);
        return true;
    }
    int count(int code, int sender) const
    {
        int n = 0;
        for (const VxMessage& m : received) {
            n += (m.code == code && m.sender == sender) ? 1 : 0;
        }
        return n;
    }
    std::vector<VxMessage> received;
};

// An engine with the error object and the server, dialogs answered by a
// script and a registered recorder.
class VxEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(createError());
        ASSERT_TRUE(createServer());
        recorder = new VxMessageRecorder;
        ASSERT_TRUE(gServer->registerObject(recorder));
    }
    void TearDown() override
    {
        const std::string path = logPath();
        destroyEngine();
        if (!path.empty()) {
            remove(path.c_str());
        }
    }
    std::string logPath() const
    {
        const VxError* error = static_cast<const VxError*>(gError);
        return error ? error->getLogPath() : std::string();
    }
    std::string logText() const
    {
        const std::vector<uint8_t> bytes = vxReadBytes(logPath());
        return std::string(bytes.begin(), bytes.end());
    }
    // Delivers the posted messages, as the frame loop's update does.
    void deliverPosts()
    {
        float seconds = 0.0f;
        gServer->send(MSG_UPDATE, ID_ALL, ID_SYSTEM, &seconds);
    }

    VxScriptedDialogs dialogs;
    VxScopedDialogs scopedDialogs{&dialogs};
    VxMessageRecorder* recorder = nullptr;   // the server owns it
};
