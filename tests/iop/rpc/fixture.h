// Calling the host-side RPC servers straight from a test: a machine whose
// EE and IOP memory exist, a fresh working directory with its own "host/",
// the console captured, and packets built as host buffers.
#ifndef VORNA_TESTS_IOP_RPC_FIXTURE_H
#define VORNA_TESTS_IOP_RPC_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/ee_machine.h"
#include "core/memory.h"
#include "frontend/config.h"
#include "iop/files/host_files.h"
#include "iop/rpc/call.h"
#include "platform/output.h"
#include "support/paths.h"
#include "tests/iop/hle/machine_fixture.h"

namespace rpctest {

// Send data built word by word and text by text.
struct Request {
    std::vector<u8> bytes;
    Request &word(u32 w)
    {
        const u8 *p = (const u8 *)&w;
        bytes.insert(bytes.end(), p, p + 4);
        return *this;
    }
    Request &text(const std::string &t) // with its NUL
    {
        bytes.insert(bytes.end(), t.begin(), t.end());
        bytes.push_back(0);
        return *this;
    }
    Request &padTo(size_t n)
    {
        if (bytes.size() < n)
            bytes.resize(n, 0);
        return *this;
    }
};

class RpcTest : public HleMachineTest {
protected:
    void SetUp() override
    {
        HleMachineTest::SetUp();
        root = makeTempDir("rpc");
        work = root + "/work";
        mkdir(work.c_str(), 0755);
        mkdir((work + "/host").c_str(), 0755);
        char here[4096];
        ASSERT_NE(nullptr, getcwd(here, sizeof here));
        oldDir = here;
        ASSERT_EQ(0, chdir(work.c_str()));
    }

    void TearDown() override
    {
        hostFilesCloseAll();
        EXPECT_EQ(0, chdir(oldDir.c_str()));
        HleMachineTest::TearDown();
    }

    // Calls a server with the request as send data; the reply words after.
    template <typename Server> std::vector<u32> call(Server server, u32 function, Request &send, u32 replyWords = 4)
    {
        reply.assign(replyWords, 0xCCCCCCCC);
        RpcCall c{function, send.bytes.empty() ? nullptr : send.bytes.data(), (u32)send.bytes.size(),
                  (u8 *)reply.data(), replyWords * 4};
        server(c);
        return reply;
    }

    // Calls a server with the request placed in EE RAM at address, as the
    // SIF interception hands it over; sendSize is the declared size (all of
    // the request by default). The caller's memory keeps what was written.
    template <typename Server>
    std::vector<u32> callAt(Server server, u32 function, const Request &send, u32 address, u32 sendSize = ~0u,
                            u32 replyWords = 4)
    {
        size_t room = EE_RAM_SIZE - address, n = send.bytes.size() < room ? send.bytes.size() : room;
        memcpy(eeMemRam + address, send.bytes.data(), n);
        reply.assign(replyWords, 0xCCCCCCCC);
        RpcCall c{function, eeMemRam + address, sendSize == ~0u ? (u32)n : sendSize, (u8 *)reply.data(),
                  replyWords * 4};
        c.sendAddress = address;
        server(c);
        return reply;
    }

    static void writeHostFile(const std::string &path, const std::string &data)
    {
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(nullptr, f) << path;
        fwrite(data.data(), 1, data.size(), f);
        fclose(f);
    }

    static std::string readHostFile(const std::string &path)
    {
        std::string out;
        if (FILE *f = fopen(path.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0)
                out.append(buf, n);
            fclose(f);
        }
        return out;
    }

    static std::set<std::string> listDir(const std::string &dir)
    {
        std::set<std::string> names;
        if (DIR *d = opendir(dir.c_str())) {
            while (dirent *e = readdir(d))
                names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

    std::string root, work, oldDir;
    std::vector<u32> reply;
};

} // namespace rpctest

#endif
