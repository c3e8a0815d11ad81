/*
 * Checks the arguments that a script passes, builds a page address from a URL and a params table,
 * and either fetches that page or returns the address as a link. Both host functions go through
 * pageUrl for the URL and pageAddress for the parameters, and differ in how "#" is treated. Wrong
 * arguments are raised as a UserError before a page is requested.
 */
#include "scripting/page_functions.h"

#include <optional>
#include <string_view>

#include "base/failure.h"
#include "base/literal.h"
#include "base/secrets.h"
#include "base/uri.h"
#include "game/checked_pages.h"
#include "logs/text_log.h"
#include "lua/api.h"
#include "lua/stack_value.h"
#include "scripting/table_conversion.h"

namespace qg {
namespace {

// "&", "=", "+" and "%" are missing from the kept characters because they have a meaning of their
// own in a query; left bare, a value holding "&" would split into two pairs.
bool staysInQuery(unsigned char c, HashInQuery hash) {
    constexpr std::string_view kept = "-._~:/?#[]@!$'()*,;";
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    if (c == '#') return hash == HashInQuery::keep;
    return kept.find(static_cast<char>(c)) != std::string_view::npos;
}

// The high four bits give the first digit and the low four the second: "&" is 0x26 and becomes
// "%26". The byte must be unsigned, since a negative char would index outside the digits.
void appendEscape(std::string& out, unsigned char c) {
    constexpr char hexDigits[] = "0123456789ABCDEF";
    out += '%';
    out += hexDigits[c >> 4];
    out += hexDigits[c & 0xF];
}

// The blank is handled before staysInQuery, which would have it escaped as "%20". "a b&c" becomes
// "a+b%26c".
void appendEncoded(std::string& out, std::string_view text, HashInQuery hash) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == ' ')
            out += '+';
        else if (staysInQuery(byte, hash))
            out += c;
        else
            appendEscape(out, byte);
    }
}

// The text of argument k, a string or a number.
std::optional<std::string> textArgument(lua_State* state, int k) {
    return lua::StackValue<std::string>::peek(state, k);
}

// Absent for a missing or nil argument k; a table is read as a params table.
std::optional<FormParams> paramsArgument(lua_State* state, int k, const char* notATable) {
    // The count is checked first because Lua's isnil is false for an index above the top of the
    // stack.
    if (lua::gettop(state) < k || lua::isnil(state, k)) return std::nullopt;
    if (!lua::istable(state, k)) throw UserError(notATable);
    return readParamsTable(state, k);
}

// The URL as a URI whose path begins with "/" and which has no query.
Uri pageUrl(const std::string& url, const std::string& function) {
    auto uri = Uri::parseReference(url);
    if (!uri) throw UserError(function + " error: unknown url " + printed(url));
    if (!uri->path.starts_with('/') || !uri->query.empty())
        throw UserError(function + " error: unknown url " + uri->toString());
    return std::move(*uri);
}

// path?query, parsed back as a URI reference.
Uri addressWithParams(const Uri& url, const FormParams& params, HashInQuery hash,
                      const std::string& function) {
    // Of the URL just the path goes into the new address. Without a params table make_href writes
    // the whole URI instead.
    std::string text = pageAddress(url.path, params, hash);
    auto uri = Uri::parseReference(text);
    if (!uri) throw UserError(function + " error: uri " + printed(text) + " not recognized.");
    return std::move(*uri);
}

// The URL is checked before the method, so a call with both wrong reports the URL. The method is
// compared exactly, so "get" is unknown. GET may leave the params out and then asks for the bare
// path; POST needs a table, though an empty one will do.
PagePair fetchPage(const RefType& ref, const std::string& method, const std::string& url,
                   const std::optional<FormParams>& params) {
    Uri uri = pageUrl(url, "submit_page");
    if (method == "GET") {
        if (!params) return getPage(ref, uri.path);
        return getPage(ref, addressWithParams(uri, *params, HashInQuery::encode, "submit_page").toString());
    }
    if (method == "POST") {
        if (!params) throw UserError("submit_page error: parameters " + printed(params) + " not recognized.");
        return postPage(ref, uri.path, *params);
    }
    throw UserError("submit_page error: unknown method " + printed(method) + ", should be GET or POST");
}

}  // namespace

std::string pageAddress(const std::string& path, const FormParams& params, HashInQuery hash) {
    std::string query;
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i > 0) query += '&';
        appendEncoded(query, params[i].first, hash);
        query += '=';
        appendEncoded(query, params[i].second, hash);
    }
    // Brackets are escaped in this second pass because the path may hold them too, and
    // appendEncoded lets them through. The path "/a.php" with the pair "x[]", "1 2" gives
    // "/a.php?x%5B%5D=1+2". Empty params still leave the "?" after the path.
    std::string text;
    for (char c : path + "?" + query) {
        if (c == '[' || c == ']')
            appendEscape(text, static_cast<unsigned char>(c));
        else
            text += c;
    }
    return text;
}

int submitPage(lua_State* state, const HostContext& context) {
    const RefType& ref = context.ref;
    // This line is logged before the arguments are checked, so a call that fails leaves it without
    // the matching "<" line.
    timed(context, "> submit_page_func");
    if (lua::gettop(state) < 2) throw UserError("Not enough parameters to submit_page");
    auto method = textArgument(state, 1);
    auto url = textArgument(state, 2);
    if (!method || !url) throw UserError("Wrong parameters to submit_page");
    auto params = paramsArgument(state, 3, "submit_page parameter 3 is not a table");
    PagePair page = timed(context, "submit_page", [&] { return fetchPage(ref, *method, *url, params); });
    std::string received = page.uri.toString();
    // The order of the pushes is the order of the script's results, and the returned 2 tells Lua
    // how many there are. The script gets the address as received; the mask is for the log line.
    lua::pushstring(state, page.text);
    lua::pushstring(state, received);
    timed(context, "< submit_page_func " + maskUriText(received, PwdMasking::mask));
    return 2;
}

int makeHref(lua_State* state, const HostContext&) {
    if (lua::gettop(state) < 1) throw UserError("Not enough parameters to make_href");
    auto url = textArgument(state, 1);
    if (!url) throw UserError("Wrong parameters to make_href");
    auto params = paramsArgument(state, 2, "make_href parameter 2 is not a table");
    Uri uri = pageUrl(*url, "make_href");
    std::string link =
        params ? addressWithParams(uri, *params, HashInQuery::keep, "make_href").toString() : uri.toString();
    lua::pushstring(state, link);
    return 1;
}

}  // namespace qg
