#pragma once
// submit_page and make_href: further game pages from a script. submit_page
// fetches through the request's page step (so the page runs through
// process-page.lua and is logged like the request's own pages); make_href only
// writes the link. A URL must be a URI reference whose path begins with "/"
// and which has no query: parameters come only through a params table.
#include <string>

#include "base/form.h"
#include "scripting/host_context.h"

namespace qg {

// What a "#" in a parameter becomes: left as it is in a link, where it begins
// the fragment as a script may mean it to; percent-encoded in what is sent to
// the game, where it would cut off the rest of the request.
enum class HashInQuery { keep, encode };

// path + "?" + the pairs as name=value joined by "&". A blank becomes "+"; the
// unreserved characters and the reserved ones other than "&", "=" and "+" stay
// (but see HashInQuery); every other byte is %XX. Then each "[" and "]" of the
// whole text is percent-encoded too.
std::string pageAddress(const std::string& path, const FormParams& params, HashInQuery hash);

// submit_page(method, url, params table or nil) -> page text, URL received.
int submitPage(lua_State* state, const HostContext& context);
// make_href(url, params table or nil) -> link text.
int makeHref(lua_State* state, const HostContext& context);

}  // namespace qg
