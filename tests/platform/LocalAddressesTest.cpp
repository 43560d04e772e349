// The address list. Only names that resolve without asking a name server are used here.

#include "platform/Errors.h"
#include "platform/LocalAddresses.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {

TEST(LocalAddresses, NumericNameGivesItself)
{
    EXPECT_EQ(HostAddressList("127.0.0.5"), std::vector<std::string>{"127.0.0.5"});
}

TEST(LocalAddresses, LocalhostGivesLoopbackOncePerAddress)
{
    const std::vector<std::string> list = HostAddressList("localhost");
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.front(), "127.0.0.1");
    // Asked for one socket type, the lookup names each address once, not once per type.
    EXPECT_EQ(std::count(list.begin(), list.end(), "127.0.0.1"), 1);
}

TEST(LocalAddresses, FailedLookupGivesEmptyList)
{
    SetLastError(ERROR_SUCCESS);
    EXPECT_TRUE(HostAddressList("").empty());
    EXPECT_EQ(GetLastError(), WSAHOST_NOT_FOUND);
}

} // namespace
