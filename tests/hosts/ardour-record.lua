-- Creates a session with a mono, a stereo and an 8-channel track and records two
-- seconds of the Dummy backend's pink noise onto them. The tracks keep strict I/O, as
-- tracks made in Ardour's window do: a plug-in's extra outputs are not added to them.
local dir, name = os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME")
local backend = AudioEngine:set_backend("None (Dummy)", "", "")
backend:set_device_name("Pink Noise")
assert(AudioEngine:start(false) == 0, "the Dummy backend does not start")
local session = create_session(dir, name, 48000)
assert(session, "no session")
for _, channels in ipairs({ 1, 2, 8 }) do
  local tracks = session:new_audio_track(channels, channels, nil, 1, "in" .. channels,
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, true)
  for track in tracks:iter() do
    track:set_strict_io(true)
    track:rec_enable_control():set_value(1, PBD.GroupControlDisposition.NoGroup)
  end
end
session:maybe_enable_record(false)
session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(2000000)
session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep(500000)
session:disable_record(false, false)
session:save_state("", false, false, false, false, false)
close_session()
quit()
