/*
 * Tells the text conversions whether an environment variable asks for line markers, read afresh or
 * kept from the first reading, and whether a toolkit text has items.
 */
#include "pmi_reader/PMITextSupport.h"

#include <atomic>
#include <cstdlib>

#include "ryntk/RynkPMIEntity.h"

namespace rynadapter
{
namespace
{
// -1 not read yet, else 0 or 1.
std::atomic<int> firstAnswer{-1};
} // namespace

bool LineMarkerFormAsked()
{
    return std::getenv("HOVEN_RYN2HOV_IMPORT_PMI") != nullptr;
}

bool LineMarkerFormAskedOnce()
{
    int answer = firstAnswer.load();
    if (answer < 0)
    {
        int unread = -1;
        // If another thread stored its answer first, the exchange fails and the reload returns
        // that one.
        firstAnswer.compare_exchange_strong(unread, LineMarkerFormAsked() ? 1 : 0);
        answer = firstAnswer.load();
    }
    return answer == 1;
}

void ForgetLineMarkerForm()
{
    firstAnswer.store(-1);
}

bool TextHasItems(const RynkPMIText* text)
{
    int count = 0;
    return text && text->numItem(count) && count > 0;
}
} // namespace rynadapter
