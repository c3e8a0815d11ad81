"""The game's side of the benchmark: the static files that nginx serves as the
game server, and its configuration. The pages are made from a fixed seed, so
that every run measures the same bytes."""

import os
import random
import shutil

# The words of the page passes (bench/scripts), in bold: about one word in three of a page.
PASS_WORDS = [
    "goblin", "meat", "bottle", "gin", "seal", "club", "turtle", "tamer", "sauce", "disco",
    "bandit", "accordion", "thief", "moxie", "muscle", "beer", "lens", "spooky", "forest", "knob",
    "skeleton", "bone", "pasta", "spoon", "helmet", "pants", "shirt", "ring", "amulet", "potion",
]
OTHER_WORDS = [
    "a", "the", "of", "with", "your", "you", "and", "hit", "for", "damage", "small", "old", "red",
    "wooden", "sword", "shield", "hat", "scroll", "glass", "cloak", "stone", "map", "key", "lamp",
    "boots", "gloves", "wand", "bread", "cheese", "apple", "rope", "candle", "feather", "coin",
]

MAIN_PAGE = "inventory.php"   # the 40 kB page of the speed figures
SMALL_PAGE = "campground.php"  # the 10 kB page of the soak


def page_text(size, seed):
    """An inventory-like page of about `size` bytes, all in lower case, so that
    the second pass gives back exactly what the first pass was given."""
    rng = random.Random(seed)
    rows = []
    length = 0
    while length < size - 200:
        words = ["<b>%s</b>" % rng.choice(PASS_WORDS) if rng.random() < 0.36 else rng.choice(OTHER_WORDS)
                 for _ in range(rng.randint(10, 16))]
        row = ('<tr><td class=small><a href="desc_item.php?whichitem=%d">%s</a></td><td>%s (%d)</td></tr>\n'
               % (rng.randint(1, 999999), " ".join(words[:3]), " ".join(words[3:]), rng.randint(1, 99)))
        rows.append(row)
        length += len(row)
    return ("<html><head><title>inventory</title></head><body><centre><table>\n"
            + "".join(rows) + "</table></centre></body></html>\n")


def write_game_files(source_folder, game_folder):
    """The pages the proxy asks for: the two measured pages, the API status,
    the character pane and sheet."""
    os.makedirs(game_folder, exist_ok=True)
    for name in ("api.php", "charpane.php", "charsheet.php"):
        shutil.copy(os.path.join(source_folder, "game", name), game_folder)
    for name, size, seed in ((MAIN_PAGE, 40_000, 40), (SMALL_PAGE, 10_000, 10)):
        with open(os.path.join(game_folder, name), "w", newline="") as page:
            page.write(page_text(size, seed))


NGINX_CONFIGURATION = """\
# The benchmark's nginx: the game server's static files on one port, and on
# another the same page fetched from the first and run through both passes
# (or, under /passes-only/, the passes alone on the page kept in memory).
worker_processes 2;
daemon off;
pid {scratch}/nginx.pid;
error_log {scratch}/nginx-error.log warn;
{user}
load_module /usr/lib/nginx/modules/ndk_http_module.so;
load_module /usr/lib/nginx/modules/ngx_http_lua_module.so;

events {{ worker_connections 1024; }}

http {{
    access_log off;
    default_type text/html;
    client_body_temp_path {scratch}/nginx-body;
    proxy_temp_path {scratch}/nginx-proxy;
    fastcgi_temp_path {scratch}/nginx-fastcgi;
    uwsgi_temp_path {scratch}/nginx-uwsgi;
    scgi_temp_path {scratch}/nginx-scgi;

    # The passes are compiled once; each request runs them on its own page.
    init_by_lua_block {{
        local process = assert(loadfile("{scripts}/process-page.lua"))
        local printer = assert(loadfile("{scripts}/printer.lua"))
        local function pass(chunk, page)
            return setfenv(chunk, setmetatable({{ text = page }}, {{ __index = _G }}))()
        end
        function bench_passes(page)
            return pass(printer, pass(process, page))
        end
        local page = assert(io.open("{game}/{main_page}", "rb"))
        bench_page = page:read("*a")
        page:close()
    }}

    server {{
        listen 127.0.0.1:{game_port};
        root {game};
        location = /api.php {{ default_type application/json; }}
    }}

    server {{
        listen 127.0.0.1:{lua_port};
        location / {{
            content_by_lua_block {{
                local fetched = ngx.location.capture("/game" .. ngx.var.uri)
                local text = bench_passes(fetched.body)
                ngx.header.content_type = "text/html; charset=UTF-8"
                ngx.header.content_length = #text
                ngx.print(text)
            }}
        }}
        # The passes alone, on the page kept in memory: what LuaJIT makes of them.
        location /passes-only/ {{
            content_by_lua_block {{
                local text = bench_passes(bench_page)
                ngx.header.content_type = "text/html; charset=UTF-8"
                ngx.header.content_length = #text
                ngx.print(text)
            }}
        }}
        location /game/ {{
            internal;
            proxy_pass http://127.0.0.1:{game_port}/;
        }}
    }}
}}
"""


def write_nginx_configuration(path, scratch, scripts, game, game_port, lua_port):
    # As root nginx's workers take another user, who must reach the files.
    user = "user nobody nogroup;" if os.geteuid() == 0 else ""
    with open(path, "w") as conf:
        conf.write(NGINX_CONFIGURATION.format(scratch=scratch, user=user, scripts=scripts, game=game,
                                              main_page=MAIN_PAGE, game_port=game_port, lua_port=lua_port))
