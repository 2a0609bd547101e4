-- Prints what the host shows for one parameter (PARAMETER, Phaser_On unless given) of
-- every inserted Quillfen, once the plug-in has had a second to settle after loading.
dofile(os.getenv("HOSTS_DIR") .. "/ardour-common.lua")
local kind, name = os.getenv("PLUGIN_TYPE"), os.getenv("PARAMETER") or "Phaser_On"
local session = open_session()
ARDOUR.LuaAPI.usleep(1000000)
for track in session:get_tracks():iter() do
  local plugin = track:nth_plugin(0)
  assert(not plugin:isnil(), "no plug-in on " .. track:name())
  local value = plugin_control(plugin, kind, name):get_value()
  print("HOST-VIEW " .. track:name() .. " " .. name .. "=" .. tostring(value))
end
close_session()
quit()
