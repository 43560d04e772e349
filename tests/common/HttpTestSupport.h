#pragma once
// Shared bits of the HTTP client tests: the application object the anti-freeze
// serves, and one GET turned into a comparable outcome.

#include "update/HttpExceptions.h"
#include "update/THttpClient.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

// The window thread's application object, for the whole test program.
class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "update_tests";
        static char* argv[] = {name, nullptr};
        FApp = std::make_unique<QCoreApplication>(argc, argv);
    }
    void TearDown() override { FApp.reset(); }

private:
    std::unique_ptr<QCoreApplication> FApp;
};

struct TOutcome {
    bool Ok = false;
    std::string Body;       // success: the body; protocol failure: the answer's body
    std::string Message;    // failure: the message text
    int Code = 0;           // protocol failure: the status code, otherwise 0
};

inline std::ostream& operator<<(std::ostream& os, const TOutcome& o)
{
    return os << (o.Ok ? "ok" : "failed") << " code=" << o.Code << " message=[" << o.Message << "] body=["
              << o.Body.substr(0, 200) << "]";
}

inline TOutcome Fetch(update::THttpClient& client, const std::string& url)
{
    TOutcome outcome;
    try {
        client.Get(url, outcome.Body);
        outcome.Ok = true;
    } catch (const update::EHttpProtocolException& e) {
        outcome.Message = e.Message();
        outcome.Code = e.ErrorCode;
        outcome.Body = e.ErrorMessage;
    } catch (const platform::Exception& e) {
        outcome.Message = e.Message();
        outcome.Body.clear();
    }
    return outcome;
}
