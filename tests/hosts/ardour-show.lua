-- Prints what the host shows for the phaser switch of every inserted Quillfen.
dofile(os.getenv("HOSTS_DIR") .. "/ardour-common.lua")
local dir, name, kind = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME"), os.getenv("PLUGIN_TYPE")
AudioEngine:set_backend("None (Dummy)", "", "")
assert(AudioEngine:start(false) == 0, "the Dummy backend does not start")
local session = load_session(dir, name)
assert(session, "no session")
for track in session:get_tracks():iter() do
  local plugin = track:nth_plugin(0)
  assert(not plugin:isnil(), "no plug-in on " .. track:name())
  local value = phaser_switch(plugin, kind):get_value()
  print("HOST-VIEW " .. track:name() .. " Phaser_On=" .. tostring(value))
end
close_session()
quit()
