-- Creates a session with two stereo tracks, one with strict I/O and one without (as
-- tracks made otherwise than in Ardour's window may be), inserts the VST3 on both and
-- prints the channels Ardour gives the plug-in and the track after it.
dofile(os.getenv("HOSTS_DIR") .. "/ardour-common.lua")
AudioEngine:set_backend("None (Dummy)", "", "")
assert(AudioEngine:start(false) == 0, "the Dummy backend does not start")
local session = create_session(os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME"), 48000)
assert(session, "no session")
for _, strict in ipairs({ true, false }) do
  local tracks = session:new_audio_track(2, 2, nil, 1, strict and "strict" or "loose",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, true)
  for track in tracks:iter() do
    track:set_strict_io(strict)
    local plugin = ARDOUR.LuaAPI.new_plugin(session, "Quillfen", ARDOUR.PluginType.VST3, "")
    assert(not plugin:isnil(), "Quillfen (vst3) is not in Ardour's plug-in list")
    assert(track:add_processor_by_index(plugin, 0, nil, true) == 0, "cannot insert Quillfen on " .. track:name())
  end
end
ARDOUR.LuaAPI.usleep(500000)
for track in session:get_tracks():iter() do
  local insert = track:nth_plugin(0):to_insert()
  print("CHANNELS " .. track:name() .. " plugin_in=" .. insert:natural_input_streams():n_audio()
    .. " plugin_out=" .. insert:natural_output_streams():n_audio() .. " track_out=" .. track:n_outputs():n_audio())
end
close_session()
quit()
