/*
 * Checks that a reference field can carry a typed pointer to something that is no schema object,
 * and that this pointer stays in memory and is not written to XML.
 */
#include <gtest/gtest.h>

#include <memory>

#include "varnel/Xml.h"
#include "varnel60/Schema.h"

using varnel_api::Handle;
using varnel_api::String;

TEST(RunTimeHandles, AReferenceKeepsAHandleOutsideTheDocumentAndXmlLeavesItOut)
{
    varnel60::Document document;
    varnel60::ExternalFile* file = document.AddExternalFile();
    int toolkitObject = 0;
    ASSERT_TRUE(file->SetLocationURI(Handle(&toolkitObject, String("RYN"))).Ok());
    EXPECT_EQ(file->GetLocationURI().GetPointer(), &toolkitObject);
    EXPECT_EQ(file->GetLocationURI().GetType(), String("RYN"));
    // Resolving looks for a schema object, so it gives null although the handle is still readable.
    EXPECT_EQ(file->ResolveLocationURI(), nullptr);
    EXPECT_FALSE(file->SetLocationURI(Handle()).Ok());

    const std::string xml = varnel_api::XmlWriter::WriteString(document);
    EXPECT_EQ(xml.find("location"), std::string::npos) << xml;
    varnel_api::Result read;
    std::unique_ptr<varnel_api::Object> back(varnel_api::XmlReader::ReadString(xml, read));
    ASSERT_TRUE(read.Ok());
    auto* again = varnel60::Document::Cast(back.get());
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->GetExternalFile(0)->HasLocationURI());
}
