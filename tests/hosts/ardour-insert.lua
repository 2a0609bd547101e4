-- Inserts Quillfen (PLUGIN_TYPE vst3 or lv2) first on every track; PHASER_ON=1 also
-- switches its phaser on through the host.
dofile(os.getenv("HOSTS_DIR") .. "/ardour-common.lua")
local kind = os.getenv("PLUGIN_TYPE")
local phaserOn = os.getenv("PHASER_ON") == "1"
local session = open_session()
local pluginType = kind == "lv2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
for track in session:get_tracks():iter() do
  local plugin = ARDOUR.LuaAPI.new_plugin(session, "Quillfen", pluginType, "")
  assert(not plugin:isnil(), "Quillfen (" .. kind .. ") is not in Ardour's plug-in list")
  assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "cannot insert Quillfen on " .. track:name())
  if phaserOn then
    plugin_control(plugin, kind, "Phaser_On"):set_value(1, PBD.GroupControlDisposition.NoGroup)
  end
end
-- The plug-in takes the change in its next processing cycle, before its state is saved.
ARDOUR.LuaAPI.usleep(500000)
session:save_state("", false, false, false, false, false)
close_session()
quit()
