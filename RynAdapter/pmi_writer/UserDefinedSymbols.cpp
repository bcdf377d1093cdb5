// User-defined symbols: line style, scale, the name of the file that defines the symbol (kept as a
// name; the file is never opened) and the symbol texts. The symbol's own curves are not written here.
#include "pmi_writer/RYNPMIWriterNew.h"
#include "ryntk/RynkPMIEntity.h"
#include "varnel60/Schema.h"

namespace rynadapter
{
using varnel_api::Result;
using varnel_api::String;
using namespace varnel60;

namespace
{
// The user-defined-symbol PMI type the import converts as an annotation (its name picks the kind).
constexpr int kUserDefinedSymbolType = 276;
} // namespace

Result RYNPMIWriterNew::ConvertUserDefinedSymbol(varnel60::UserDefinedSymbol* symbol, Ann3DDisplay*,
                                                 RynkPMIEntity* entity)
{
    Result result;
    if (!symbol || !entity || !entity->isOfSubType(RynkPMIUserDefinedSymbol::classTypeID))
        return result;
    auto* to = static_cast<RynkPMIUserDefinedSymbol*>(entity);
    // The import makes a symbol of a user-defined-symbol entity only by this PMI type name.
    int code = 0;
    RynkString typeName;
    to->getPMIType(code, typeName);
    if (code == 0 && typeName.isEmpty())
        to->setPMIType(kUserDefinedSymbolType, RynkString("User Defined Symbol"));
    // Solid too: unlike a cutting plane symbol's, the symbol's style has no default to leave it to.
    if (symbol->HasLineStyle() && GetLineTypeCode(symbol->GetLineStyle(), code))
        to->setLineStyle(code);
    if (symbol->HasScale())
        to->setScale(symbol->GetScale());
    String file;
    RynkString text;
    if (symbol->HasFilenameURI() && symbol->GetFilenameURI(file).Ok() && ToToolkit(file, text))
        to->setFilename(text);
    result.Merge(ConvertPlacedTexts(symbol->GetUserDefinedSymbolTexts(), entity));
    return result;
}

} // namespace rynadapter
