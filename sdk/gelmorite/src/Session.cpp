/*
 * Keeps the single session that the whole kernel works on, and starts, stops and configures it for
 * the host. State() hands out that one object; the entry points here change it directly, and other
 * sources reach the model, the marks and the callbacks through it. Errors go through Fail, which
 * lets the host's handler decide the code returned. The frustrum, error and delta callbacks are
 * copied in and outlast a stop, so a host can register them before it starts a session. Starting
 * makes a fresh model with a colour definition, and stopping drops the marks and the model.
 */
#include <cstddef>

#include "Kernel.h"
#include "gelmorite/gk_test.h"

namespace gelmorite
{

// Hosts read the code 32 bytes into the report.
static_assert(offsetof(gk_error_report_t, code) == 32, "error report layout");

// Built on the first call, so it is ready whenever another source first asks. Callers get a
// reference to the live object, not a copy.
Session& State()
{
    static Session session;
    return session;
}

// With a handler, its return value becomes the answer of the failing call; without one, the code
// passes through unchanged.
gk_code_t Fail(const char* function, gk_code_t code, const char* message, gk_tag_t entity)
{
    gk_error_handler_f handler = State().errors.handler;
    if (!handler)
        return code;
    // Zeroed first, so members not set below do not hold stray values. The report lives on this
    // stack frame, so a handler must copy what it wants to keep.
    gk_error_report_t report{};
    report.function = function;
    report.message = message;
    report.entity = entity;
    report.severity = 2;
    report.argument = -1;
    report.code = code;
    return handler(&report);
}

gk_code_t NeedSession(const char* function)
{
    return State().running ? GK_OK : Fail(function, GK_ERR_not_started, "no session is running");
}

} // namespace gelmorite

using namespace gelmorite;

extern "C"
{

    // The refusals come before the options, the model and the running flag are touched, so a
    // failed start leaves the session stopped.
    gk_code_t GK_SESSION_start(const gk_session_start_o_t* options)
    {
        Session& s = State();
        if (s.running)
            return Fail("GK_SESSION_start", GK_ERR_already_started, "a session is running");
        if (!options || options->version != 1)
            return Fail("GK_SESSION_start", GK_ERR_bad_argument, "start options of version 1 expected");
        if (options->journal || options->user_fields != 0)
            return Fail("GK_SESSION_start", GK_ERR_unsupported, "journals and user fields are not offered");
        // Works once: the code is cleared before it is reported, and the next start goes through.
        // It is tested after the options, so a call with bad options does not use it up.
        if (s.failNextStart)
        {
            const gk_code_t code = s.failNextStart;
            s.failNextStart = 0;
            return Fail("GK_SESSION_start", code, "start refused for a test");
        }
        if (s.frustrum.start)
        {
            // Set to pending beforehand, so a callback that never writes its code counts as
            // failed.
            int code = GK_FRU_pending;
            s.frustrum.start(&code);
            if (code != GK_FRU_ok)
                return Fail("GK_SESSION_start", GK_ERR_frustrum, "the frustrum's start failed");
        }
        s.options = *options;
        s.model = Model();
        s.running = true;
        // Edge and face colours (red, green, blue between 0 and 1) are a definition every session has.
        static const int owners[] = {GK_CLASS_edge, GK_CLASS_face, GK_CLASS_body};
        static const int fields[] = {GK_FIELD_TYPE_double};
        // The counts 3 and 1 must match the lengths of owners and fields above.
        const gk_attdef_sf_t colour{"KVR/VUDI_COLOUR", GK_ATTDEF_CLASS_common, 3, owners, 1, fields};
        gk_tag_t colourDefinition = 0;
        GK_ATTDEF_create(&colour, &colourDefinition);
        return GK_OK;
    }

    gk_code_t GK_SESSION_stop(void)
    {
        Session& s = State();
        if (!s.running)
            return Fail("GK_SESSION_stop", GK_ERR_not_started, "no session is running");
        // The marks go first, while the store's callbacks are still in place; the frustrum is told
        // last, when the session no longer runs.
        DropAllMarks();
        s.model = Model();
        s.running = false;
        if (s.frustrum.stop)
        {
            int code = GK_FRU_pending;
            s.frustrum.stop(&code);
        }
        return GK_OK;
    }

    gk_code_t GK_SESSION_ask_precision(double* precision)
    {
        // The one answer that is not an error: it is how a host learns whether a session runs.
        if (!State().running)
            return GK_ERR_not_started;
        if (!precision)
            return Fail("GK_SESSION_ask_precision", GK_ERR_bad_argument, "no place for the answer");
        *precision = 1.0e-8;
        return GK_OK;
    }

    // Takes a copy, so the host's struct may go away. Allowed while a session runs, because a
    // memory block keeps the function that frees it. A struct without alloc or free makes later
    // blocks come from the C heap.
    gk_code_t GK_SESSION_register_frustrum(const gk_frustrum_t* frustrum)
    {
        if (!frustrum)
            return Fail("GK_SESSION_register_frustrum", GK_ERR_bad_argument, "no frustrum");
        State().frustrum = *frustrum;
        return GK_OK;
    }

    gk_code_t GK_SESSION_ask_frustrum(gk_frustrum_t* frustrum)
    {
        if (!frustrum)
            return Fail("GK_SESSION_ask_frustrum", GK_ERR_bad_argument, "no place for the answer");
        *frustrum = State().frustrum;
        return GK_OK;
    }

    gk_code_t GK_ERROR_register_callbacks(const gk_error_cbs_t* callbacks)
    {
        if (!callbacks)
            return Fail("GK_ERROR_register_callbacks", GK_ERR_bad_argument, "no callbacks");
        // A struct with a null handler turns reports off, and calls then simply return their
        // codes.
        State().errors = *callbacks;
        return GK_OK;
    }

    gk_code_t GK_ERROR_ask_callbacks(gk_error_cbs_t* callbacks)
    {
        if (!callbacks)
            return Fail("GK_ERROR_ask_callbacks", GK_ERR_bad_argument, "no place for the answer");
        *callbacks = State().errors;
        return GK_OK;
    }

    // To change the store, a host first deletes its marks or stops the session, which drops them
    // all.
    gk_code_t GK_DELTA_register_callbacks(const gk_delta_cbs_t* callbacks)
    {
        Session& s = State();
        if (!callbacks)
            return Fail("GK_DELTA_register_callbacks", GK_ERR_bad_argument, "no callbacks");
        // Marks already kept live in the old store.
        if (!s.marks.empty())
            return Fail("GK_DELTA_register_callbacks", GK_ERR_in_use,
                        "marks are kept by the registered callbacks");
        s.deltas = *callbacks;
        return GK_OK;
    }

    // A code of zero takes back a failure that was asked for and not yet used.
    void GK_TEST_fail_next_start(gk_code_t code)
    {
        State().failNextStart = code;
    }

} // extern "C"
