#include <gtest/gtest.h>

#include "varnel/Host.h"
#include "varnel/varnel_api.h"

using namespace varnel_api;

TEST(Registration, HostFindsThePluginAndItsProperties)
{
    PluginRegistry registry;
    std::string error;
    ASSERT_TRUE(registry.Load(RYN_PLUGIN_PATH, error)) << error;
    PluginDescriptor* d = registry.Find("RYN");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetType(), 1);
    EXPECT_EQ(d->GetBase(), Adapter::GetStaticPluginDescriptor());

    Configuration properties;
    d->GetProperties(properties);
    const char* expected[][2] = {
        {"FORMAT", "RYN"}, {"DESCRIPTION", "RYN Format"}, {"FILE_EXTENSIONS", "ryn"}, {"BUILD_DATE", "Jan 25 2019"}};
    ASSERT_EQ(properties.NumberOfEntries(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(properties.KeyAt(i).ToUTF8(), expected[i][0]);
        EXPECT_EQ(properties.ValueAt(i).ToUTF8(), expected[i][1]);
    }

    Adapter* adapter = d->CreateInstance();
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->GetPluginDescriptor(), d);
    EXPECT_EQ(d->NumberOfInstances(), 1u);
    delete adapter;
    EXPECT_EQ(d->NumberOfInstances(), 0u);
}
