-- Shared by the Ardour scripts: the host's control for Quillfen's phaser switch, found
-- by its name. A VST3 parameter is a plug-in automation control, numbered among the
-- automatable ones; an LV2 parameter is a property control numbered by the host's URID.
function phaser_switch(processor, kind)
  local automatable = processor:to_automatable()
  local controlType, wanted = ARDOUR.AutomationType.PluginAutomation, "Phaser_On"
  if kind == "lv2" then
    controlType, wanted = ARDOUR.AutomationType.PluginAutomation + 1, "property-" .. os.getenv("PHASER_ON_URI")
  end
  for id = 0, 10000 do
    local control = automatable:automation_control(Evoral.Parameter(controlType, 0, id), false)
    if not control:isnil() and control:name() == wanted then
      return control
    end
  end
  error("Ardour lists no control " .. wanted)
end
