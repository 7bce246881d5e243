// Shared pieces of the LibreOffice module: string conversion, the connection
// state and the wrapper that turns every office failure into an Exception.
#pragma once

#include "OfficeBridge.h"
#include "OfficeWatch.h"
#include "Translate.h"
#include "misc.h"

#include <com/sun/star/frame/XDispatchHelper.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <cppuhelper/exc_hlp.hxx>
#include <rtl/ustring.hxx>

#include <memory>
#include <string>

namespace css = com::sun::star;
using css::uno::Reference;

inline rtl::OUString OU(const std::string& s) {
    return rtl::OUString(s.data(), sal_Int32(s.size()), RTL_TEXTENCODING_UTF8);
}
inline std::string U8(const rtl::OUString& s) {
    rtl::OString o = rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8);
    return std::string(o.getStr(), size_t(o.getLength()));
}

// One connection to a running office.
struct TUnoConnection {
    Reference<css::uno::XComponentContext> Context;  // the office's context
    Reference<css::frame::XDispatchHelper> Dispatcher;  // made on first dispatch
    std::shared_ptr<TOfficeWatch> Watch;  // guards every call on this connection
    bool Lost = false;  // the office went away under this connection
    bool Probe();  // one round trip; false (and Lost) when the office is gone
    // Marks the connection lost and says why: the office ended, or did not
    // answer in time; the office's own text of `caught` after our sentence.
    std::string LostMessage(const css::uno::Any& caught);
};
using TUnoConnectionRef = std::shared_ptr<TUnoConnection>;

// The office's own text of a failure: its message, else its type.
std::string UnoText(const css::uno::Any& caught);
// Message of an office failure: our sentence, the type and the office's text.
std::string UnoFailure(const css::uno::Any& caught);

// Runs an office call under the connection's watch; a dead or hung office,
// and any office error, becomes Exception.
template <class F> auto UnoCall(TUnoConnection& conn, F&& f) -> decltype(f()) {
    TWatchedCall watched(*conn.Watch);
    try {
        return f();
    } catch (const css::lang::DisposedException&) {
        throw Exception(conn.LostMessage(cppu::getCaughtException()));
    } catch (const css::uno::RuntimeException&) {
        css::uno::Any caught = cppu::getCaughtException();
        if (!conn.Probe()) throw Exception(conn.LostMessage(caught));
        throw Exception(UnoFailure(caught));
    } catch (const css::uno::Exception&) {
        throw Exception(UnoFailure(cppu::getCaughtException()));
    }
}

std::shared_ptr<IOfficeApp> MakeUnoApp(TUnoConnectionRef conn);
css::uno::Any VariantToAny(const Variant& v);
css::uno::Any OfficeValueToAny(const TOfficeValue& v);
