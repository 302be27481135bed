-- Run by scripts/ardour-check.sh through Ardour's headless Lua session tool: a session on the
-- dummy audio backend with the LV2 plug-in on a MIDI track whose MIDI output a second track
-- records while the transport rolls. Prints the recorded notes, one line each.
local uri, folder, seconds = arg[1], arg[2], tonumber (arg[3])

local function fail (message)
	print ("FAIL " .. message)
	quit ()
end

if not AudioEngine:set_backend ("None (Dummy)", "", "") then fail ("no dummy backend") end
if not create_session (folder, "quorva-check", 48000) then fail ("cannot create the session") end

local plugin = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
if plugin:isnil () then fail ("Ardour does not find the plug-in " .. uri) end

local midi = ARDOUR.DataType ("midi")
local audio = ARDOUR.DataType ("audio")

local function newMidiTrack (name)
	local list = Session:new_midi_track (ARDOUR.ChanCount (midi, 1), ARDOUR.ChanCount (audio, 2), false,
	                                     ARDOUR.PluginInfo (), nil, nil, 1, name,
	                                     ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false, false)
	for track in list:iter () do return track end
	fail ("cannot add the track " .. name)
end

local sequencer = newMidiTrack ("Sequencer")
local recorder = newMidiTrack ("Recorder")

if not sequencer:add_processor_by_index (plugin, 0, nil, true) then fail ("cannot add the plug-in") end
print ("plugin " .. plugin:display_name ())

-- With "preset" as the fourth argument the plug-in's state goes through one of Ardour's own
-- presets first: saved, then loaded back from Ardour's preset list, as its preset menu does.
if arg[4] == "preset" then
	local instance = plugin:to_insert ():plugin (0)
	local saved = instance:save_preset ("quorva-check")
	if not saved.valid then fail ("Ardour could not save a preset") end
	print ("preset saved " .. saved.uri)
	if not instance:load_preset (instance:preset_by_label ("quorva-check")) then fail ("Ardour could not load the preset") end
	print ("preset loaded " .. instance:last_preset ().label)
end

-- The sequencer's MIDI output goes to the recorder's input alone.
sequencer:output ():add_port ("", nil, midi)
local source = sequencer:output ():midi (0)
recorder:input ():disconnect_all (nil)
recorder:input ():midi (0):connect (source:name ())

recorder:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
Session:maybe_enable_record (false)
Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (500000)
Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
print ("rolled to sample " .. Session:transport_sample () .. ", recording " .. tostring (Session:actively_recording ()))
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
ARDOUR.LuaAPI.usleep (1000000)

-- Positions in ticks, 1920 to the quarter note (Ardour writes them as "beats:ticks").
local function ticks (beats)
	local whole, part = beats:str ():match ("(%d+):(%d+)")
	return tonumber (whole) * 1920 + tonumber (part)
end

local count = 0
print ("regions " .. recorder:playlist ():region_list ():size ())
for region in recorder:playlist ():region_list ():iter () do
	local model = region:to_midiregion ():midi_source (0):model ()
	for note in ARDOUR.LuaAPI.note_list (model):iter () do
		print (string.format ("note %d %d %d %d", note:note (), note:velocity (), ticks (note:time ()), ticks (note:length ())))
		count = count + 1
	end
end
print ("notes " .. count)
Session:save_state ("", false, false, false, false, false)
close_session ()
