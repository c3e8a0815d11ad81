-- Answers the browser's request in place of the proxy. This one sends the
-- request on to the game as it came and hands back the game's page.
local fields = loadstring(parse_table_string(params))()
if request_type == "POST" then
  return submit_page("POST", requestpath, fields)
end
if #fields == 0 then
  return submit_page("GET", requestpath)
end
return submit_page("GET", requestpath, fields)
