-- Runs on the page that intercept.lua gave back; returns the page to print.
return text
