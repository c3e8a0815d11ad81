-- The state figures' page pass: one ascension entry changes on every page, as
-- a script that counts something would; the page goes on as it came.
local seen = tonumber(get_state("ascension", "pages seen")) or 0
set_state("ascension", "pages seen", seen + 1)
return text
