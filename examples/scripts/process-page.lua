-- Runs on every page the game sends, before it is printed. The page's text is
-- in `text`; what the script returns takes its place.
return text
