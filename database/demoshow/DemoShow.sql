-- The demo show "Demo.lsf": four RGBW pars and a dimmer pack of the shipped
-- fixture library, looks and a cue list on show-control buttons, and one
-- Art-Net output to 127.0.0.1. Read after the show schema's create script.

INSERT INTO PatchedFixtures (PatchedFixtureID, FixtureModeID, CustomName, DmxUniverse, DmxChannel, DeviceNumber) VALUES
  (1, 900005, 'Par left', 0, 0, 1),
  (2, 900005, 'Par centre left', 0, 6, 2),
  (3, 900005, 'Par centre right', 0, 12, 3),
  (4, 900005, 'Par right', 0, 18, 4),
  (5, 900001, 'Dimmer pack', 0, 30, 5);

-- Private groups of the tweaks, and one library group.
INSERT INTO Groups (GroupID, IsLibraryGroup, Name, Number) VALUES
  (1, 1, 'All pars', 1), (2, 0, '', 0), (3, 0, '', 0), (4, 0, '', 0);
INSERT INTO GroupDevices (GroupID, DeviceNumber, OrderInGroup) VALUES
  (1, 1, 0), (1, 2, 1), (1, 3, 2), (1, 4, 3),
  (2, 5, 0),
  (3, 1, 0), (3, 4, 1),
  (4, 2, 0), (4, 3, 1);

INSERT INTO Looks (LookID, Name, Number, IsPalette) VALUES
  (1, 'Warm wash', 1, 0), (2, 'Blue wash', 2, 0), (3, 'Dimmers full', 3, 0),
  (4, 'Sides red', 4, 0), (5, 'Centre white', 5, 0);

-- Attribute channels are offsets in the fixture; -1 is a par's one dimmer.
INSERT INTO Tweaks (TweakID, LookID, GroupID, SortOrder) VALUES
  (1, 1, 1, 0), (2, 2, 1, 0), (3, 3, 2, 0), (4, 4, 3, 0), (5, 5, 4, 0);
INSERT INTO AttributeValues (TweakID, Channel, Value) VALUES
  (1, -1, 255), (1, 1, 255), (1, 2, 140), (1, 4, 60),
  (2, -1, 255), (2, 3, 255), (2, 2, 40),
  (3, 0, 255), (3, 1, 255), (3, 2, 255), (3, 3, 255),
  (4, -1, 255), (4, 1, 255),
  (5, -1, 255), (5, 4, 255);

INSERT INTO Cuelists (CuelistID, Name, Number) VALUES (1, 'Intro', 1);
INSERT INTO Cues (CueID, CuelistID, LookID, NumberMajor, Name, FadeInTime, HoldTime, FadeOutTime) VALUES
  (1, 1, 4, 1, 'Sides', 2, 3, 2),
  (2, 1, 5, 2, 'Centre', 2, 3, 2),
  (3, 1, 2, 3, 'Blue', 2, 3, 2);

-- Buttons: two washes in a radio group, a flash button, the cue list.
INSERT INTO ShowControls (ShowControlID, LookID, CuelistID, PositionInGrid, IsButton, Name, FadeIn, FadeOut, RadioGroup, Momentary) VALUES
  (1, 1, -1, 0, 1, '', 1, 1, 1, 0),
  (2, 2, -1, 1, 1, '', 1, 1, 1, 0),
  (3, 3, -1, 2, 1, 'Flash dimmers', 0, 0, 0, 1),
  (4, -1, 1, 5, 1, '', 0, 0, 0, 0),
  (5, 4, -1, 6, 1, '', 0.5, 0.5, 0, 0),
  (6, 5, -1, 7, 1, '', 0.5, 0.5, 0, 0);

-- F1 and F2 work the washes.
INSERT INTO Triggers (ShowControlID, Source, Params) VALUES (1, 1, '268435646:0'), (2, 1, '268435647:0');

INSERT INTO Things (Name, Identifier, Value) VALUES
  ('DmxOutput', -1, 'ARTNET|1|6454|127.0.0.1|0|0'),
  ('BtnTabName', 0, 'Demo');
