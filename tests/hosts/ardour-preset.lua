-- Inserts the VST3 first on every track, picks the preset PRESET through Ardour's own
-- preset interface (the plug-in's program list), then sets PARAMETER to VALUE (a share
-- 0..1 of its range, as VST3 hosts see it) through the host and saves the session.
dofile(os.getenv("HOSTS_DIR") .. "/ardour-common.lua")
local preset, name, value = os.getenv("PRESET"), os.getenv("PARAMETER"), tonumber(os.getenv("VALUE"))
local session = open_session()
for track in session:get_tracks():iter() do
  local processor = ARDOUR.LuaAPI.new_plugin(session, "Quillfen", ARDOUR.PluginType.VST3, "")
  assert(not processor:isnil(), "Quillfen (vst3) is not in Ardour's plug-in list")
  assert(track:add_processor_by_index(processor, 0, nil, true) == 0, "cannot insert Quillfen on " .. track:name())
  local plugin = processor:to_insert():plugin(0)
  local record = plugin:preset_by_label(preset)
  assert(record and record.valid, "Ardour lists no preset " .. preset)
  assert(plugin:load_preset(record), "Ardour cannot load the preset " .. preset)
end
-- The plug-in takes the program in its next cycles; then the host changes one value.
ARDOUR.LuaAPI.usleep(500000)
for track in session:get_tracks():iter() do
  local control = plugin_control(track:nth_plugin(0), "vst3", name)
  print("PRESET-VALUE " .. track:name() .. " " .. name .. "=" .. tostring(control:get_value()))
  control:set_value(value, PBD.GroupControlDisposition.NoGroup)
end
ARDOUR.LuaAPI.usleep(500000)
session:save_state("", false, false, false, false, false)
close_session()
quit()
