#pragma once
#include <memory>
#include <vector>

#include "pmi_tess/PMITessDimFrame.h"

namespace rynadapter::test
{

// A dimension and its display in a document, text height 1 and aspect 1. Frames are made after the
// dimension is set up, since the constructor reads its texts and user data.
struct DimensionFixture
{
    DimensionFixture()
    {
        dim = new varnel60::Dimension();
        doc.AddAnnotation3D(dim);
        display = new varnel60::DimensionDisplay();
        doc.AddAnn3DDisplay(display);
        display->SetTextHeight(1.0);
    }
    std::unique_ptr<PMITessDimFrame> Frame() { return std::make_unique<PMITessDimFrame>(dim, display); }
    // Precision and both zero flags for values and tolerances alike.
    void Digits(int precision, bool leadingZero = true, bool trailingZero = true)
    {
        display->SetPrecision(precision);
        display->SetDimensionLeadingZero(leadingZero);
        display->SetDimensionTrailingZero(trailingZero);
        display->SetToleranceLeadingZero(leadingZero);
        display->SetToleranceTrailingZero(trailingZero);
    }
    void Fractions(const char* size)
    {
        display->SetFraction(true);
        display->SetFractionSize(varnel_api::String(size));
    }
    varnel60::Ann3DTextItem* AddText(varnel60::Ann3DDimensionText* text, const char* content)
    {
        varnel60::Ann3DText* body = text->HasText() ? text->GetText() : text->AddText();
        varnel60::Ann3DTextItem* item = body->AddItem();
        if (content)
            item->SetContent(varnel_api::String(content));
        return item;
    }
    varnel60::Ann3DDimensionText* DimensionText(const char* position, bool dual = false)
    {
        varnel60::Ann3DDimensionText* text = dual ? dim->AddDualDimensionText() : dim->AddDimensionText();
        text->SetPosition(varnel_api::String(position));
        return text;
    }
    void UserData(const char* type, const char* title, const char* value)
    {
        auto* data = new varnel60::UserData();
        dim->AddAttribute(data);
        data->SetType(varnel_api::String(type));
        varnel60::UserValue* uv = data->AddUserValue();
        if (title)
            uv->SetTitle(varnel_api::String(title));
        if (value)
            uv->SetValue(varnel_api::String(value));
    }

    varnel60::Document doc;
    varnel60::Dimension* dim;
    varnel60::DimensionDisplay* display;
};

} // namespace rynadapter::test
