#pragma once

#include <com/sun/star/uno/Exception.hpp>
#include <rtl/ustring.hxx>

#include <QString>

#include <stdexcept>
#include <string>

// The office's exceptions leave the module as std::runtime_error with a UTF-8 message that
// says what was being done.
template <typename F> auto UnoGuard(const char *What, F &&Call) -> decltype(Call())
{
    try {
        return Call();
    } catch (const css::uno::Exception &e) {
        std::string message = What;
        const rtl::OString detail = rtl::OUStringToOString(e.Message, RTL_TEXTENCODING_UTF8);
        if (!detail.isEmpty())
            message += std::string(": ") + detail.getStr();
        throw std::runtime_error(message);
    }
}

inline rtl::OUString ToOU(const QString &s)
{
    return rtl::OUString(reinterpret_cast<const sal_Unicode *>(s.utf16()), sal_Int32(s.size()));
}

inline QString FromOU(const rtl::OUString &s)
{
    return QString(reinterpret_cast<const QChar *>(s.getStr()), s.getLength());
}
