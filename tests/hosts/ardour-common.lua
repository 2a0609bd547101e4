-- Shared by the Ardour scripts: the host's control for one of Quillfen's parameters,
-- found by its name. A VST3 parameter is a plug-in automation control, numbered among
-- the automatable ones; an LV2 parameter is a property control numbered by the host's URID.
function plugin_control(processor, kind, name)
  local automatable = processor:to_automatable()
  local controlType, wanted = ARDOUR.AutomationType.PluginAutomation, name
  if kind == "lv2" then
    controlType, wanted = ARDOUR.AutomationType.PluginAutomation + 1, "property-" .. os.getenv("LV2_URI") .. ":" .. name
  end
  for id = 0, 10000 do
    local control = automatable:automation_control(Evoral.Parameter(controlType, 0, id), false)
    if not control:isnil() and control:name() == wanted then
      return control
    end
  end
  error("Ardour lists no control " .. wanted)
end

-- Starts the Dummy backend and opens the session named by the environment.
function open_session()
  AudioEngine:set_backend("None (Dummy)", "", "")
  assert(AudioEngine:start(false) == 0, "the Dummy backend does not start")
  local session = load_session(os.getenv("SESSION_DIR"), os.getenv("SESSION_NAME"))
  assert(session, "no session")
  return session
end
