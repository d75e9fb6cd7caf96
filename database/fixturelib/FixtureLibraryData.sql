-- The fixture definitions shipped with Lumetra: our own generic fixtures.
-- Mode ids 900001 and up are kept for local definitions, apart from the ids of
-- the online fixture library.

INSERT INTO FdManufacturers (ManufacturerID, Name) VALUES
  (1, 'Brightwater Lighting'),
  (2, 'Kestrel Stage Systems');

INSERT INTO FdFixtures (FixtureID, ManufacturerID, Name) VALUES
  (1, 1, 'DP-4 Dimmer Pack'),
  (2, 1, 'Par RGB 7'),
  (3, 1, 'Par RGBW 12'),
  (4, 2, 'Wash CMY 575'),
  (5, 2, 'Spot 250 Moving Head');

INSERT INTO FdFixtureModes (FixtureModeID, FixtureID, Name) VALUES
  (900001, 1, '4 Channel'),
  (900002, 2, '3 Channel'),
  (900003, 2, '5 Channel'),
  (900004, 3, '4 Channel'),
  (900005, 3, '6 Channel'),
  (900006, 4, '8 Channel'),
  (900007, 5, '14 Channel');

INSERT INTO FdChannels (FixtureModeID, ChannelNumber, Name, ShortName, DefaultValue, Snap, Category, Subcategory, Highlight) VALUES
  -- DP-4 Dimmer Pack
  (900001, 1, 'Dimmer 1', 'Dim1', 0, 0, 7, 0, 255),
  (900001, 2, 'Dimmer 2', 'Dim2', 0, 0, 7, 0, 255),
  (900001, 3, 'Dimmer 3', 'Dim3', 0, 0, 7, 0, 255),
  (900001, 4, 'Dimmer 4', 'Dim4', 0, 0, 7, 0, 255),
  -- Par RGB 7, 3 channels
  (900002, 1, 'Red', 'R', 0, 0, 2, 1, 255),
  (900002, 2, 'Green', 'G', 0, 0, 2, 2, 255),
  (900002, 3, 'Blue', 'B', 0, 0, 2, 3, 255),
  -- Par RGB 7, 5 channels
  (900003, 1, 'Dimmer', 'Dim', 0, 0, 7, 0, 255),
  (900003, 2, 'Red', 'R', 0, 0, 2, 1, 255),
  (900003, 3, 'Green', 'G', 0, 0, 2, 2, 255),
  (900003, 4, 'Blue', 'B', 0, 0, 2, 3, 255),
  (900003, 5, 'Strobe', 'Strb', 0, 1, 5, 0, 0),
  -- Par RGBW 12, 4 channels
  (900004, 1, 'Red', 'R', 0, 0, 2, 1, 255),
  (900004, 2, 'Green', 'G', 0, 0, 2, 2, 255),
  (900004, 3, 'Blue', 'B', 0, 0, 2, 3, 255),
  (900004, 4, 'White', 'W', 0, 0, 2, 5, 255),
  -- Par RGBW 12, 6 channels
  (900005, 1, 'Dimmer', 'Dim', 0, 0, 7, 0, 255),
  (900005, 2, 'Red', 'R', 0, 0, 2, 1, 255),
  (900005, 3, 'Green', 'G', 0, 0, 2, 2, 255),
  (900005, 4, 'Blue', 'B', 0, 0, 2, 3, 255),
  (900005, 5, 'White', 'W', 0, 0, 2, 5, 255),
  (900005, 6, 'Strobe', 'Strb', 0, 1, 5, 0, 0),
  -- Wash CMY 575
  (900006, 1, 'Dimmer', 'Dim', 0, 0, 7, 0, 255),
  (900006, 2, 'Shutter', 'Shut', 255, 1, 5, 0, 255),
  (900006, 3, 'Cyan', 'C', 0, 0, 2, 6, 0),
  (900006, 4, 'Magenta', 'M', 0, 0, 2, 7, 0),
  (900006, 5, 'Yellow', 'Y', 0, 0, 2, 8, 0),
  (900006, 6, 'Zoom', 'Zoom', 128, 0, 6, 0, -1),
  (900006, 7, 'Frost', 'Frst', 0, 0, 6, 0, 0),
  (900006, 8, 'Lamp Control', 'Ctrl', 0, 1, 8, 0, -1),
  -- Spot 250 Moving Head: 16-bit pan and tilt
  (900007, 1, 'Pan', 'Pan', 128, 0, 1, 1, -1),
  (900007, 2, 'Pan Fine', 'PanF', 0, 0, 1, 3, -1),
  (900007, 3, 'Tilt', 'Tilt', 128, 0, 1, 2, -1),
  (900007, 4, 'Tilt Fine', 'TltF', 0, 0, 1, 4, -1),
  (900007, 5, 'Pan/Tilt Speed', 'Spd', 0, 0, 8, 0, -1),
  (900007, 6, 'Dimmer', 'Dim', 0, 0, 7, 0, 255),
  (900007, 7, 'Shutter', 'Shut', 255, 1, 5, 0, 255),
  (900007, 8, 'Colour Wheel', 'Col', 0, 1, 2, 0, 0),
  (900007, 9, 'Gobo Wheel', 'Gobo', 0, 1, 3, 0, 0),
  (900007, 10, 'Gobo Rotation', 'GRot', 0, 0, 3, 0, -1),
  (900007, 11, 'Focus', 'Foc', 128, 0, 4, 0, -1),
  (900007, 12, 'Prism', 'Prsm', 0, 1, 6, 0, 0),
  (900007, 13, 'Iris', 'Iris', 0, 0, 6, 0, 0),
  (900007, 14, 'Control', 'Ctrl', 0, 1, 8, 0, -1);

-- One channel mode per channel, under the channel's own id.
INSERT INTO FdChannelModes (ChannelModeID, ChannelID) SELECT ChannelID, ChannelID FROM FdChannels ORDER BY ChannelID;

-- The stepped channels' ranges, by mode and channel number.
CREATE TEMP TABLE StagedRanges (
  ModeID integer, ChannelNumber integer, IsDimmer integer, IsBlackout integer, IsContinuous integer,
  MinVal integer, MaxVal integer, Label text, ShortLabel text
);
INSERT INTO StagedRanges VALUES
  (900003, 5, 0, 0, 0, 0, 9, 'Strobe off', 'Off'),
  (900003, 5, 0, 0, 1, 10, 255, 'Strobe slow to fast', 'Strobe'),
  (900005, 6, 0, 0, 0, 0, 9, 'Strobe off', 'Off'),
  (900005, 6, 0, 0, 1, 10, 255, 'Strobe slow to fast', 'Strobe'),
  (900006, 2, 0, 1, 0, 0, 31, 'Closed', 'Closed'),
  (900006, 2, 0, 0, 1, 32, 223, 'Strobe slow to fast', 'Strobe'),
  (900006, 2, 0, 0, 0, 224, 255, 'Open', 'Open'),
  (900006, 8, 0, 0, 0, 0, 99, 'Normal', 'Norm'),
  (900006, 8, 0, 0, 0, 100, 149, 'Lamp on', 'LampOn'),
  (900006, 8, 0, 0, 0, 150, 199, 'Lamp off', 'LampOff'),
  (900006, 8, 0, 0, 0, 200, 255, 'Reset', 'Reset'),
  (900007, 7, 0, 1, 0, 0, 31, 'Closed', 'Closed'),
  (900007, 7, 0, 0, 1, 32, 127, 'Strobe slow to fast', 'Strobe'),
  (900007, 7, 0, 0, 1, 128, 223, 'Pulse slow to fast', 'Pulse'),
  (900007, 7, 0, 0, 0, 224, 255, 'Open', 'Open'),
  (900007, 8, 0, 0, 0, 0, 15, 'Open white', 'White'),
  (900007, 8, 0, 0, 0, 16, 31, 'Red', 'Red'),
  (900007, 8, 0, 0, 0, 32, 47, 'Orange', 'Orng'),
  (900007, 8, 0, 0, 0, 48, 63, 'Yellow', 'Yell'),
  (900007, 8, 0, 0, 0, 64, 79, 'Green', 'Grn'),
  (900007, 8, 0, 0, 0, 80, 95, 'Blue', 'Blue'),
  (900007, 8, 0, 0, 0, 96, 111, 'Magenta', 'Mgnt'),
  (900007, 8, 0, 0, 0, 112, 127, 'Light blue', 'LtBl'),
  (900007, 8, 0, 0, 1, 128, 255, 'Wheel rotation slow to fast', 'Rot'),
  (900007, 9, 0, 0, 0, 0, 15, 'Open', 'Open'),
  (900007, 9, 0, 0, 0, 16, 31, 'Dots', 'Dots'),
  (900007, 9, 0, 0, 0, 32, 47, 'Breakup', 'Brkp'),
  (900007, 9, 0, 0, 0, 48, 63, 'Ring', 'Ring'),
  (900007, 9, 0, 0, 0, 64, 79, 'Leaves', 'Leaf'),
  (900007, 9, 0, 0, 0, 80, 95, 'Star', 'Star'),
  (900007, 9, 0, 0, 0, 96, 111, 'Bars', 'Bars'),
  (900007, 9, 0, 0, 1, 112, 255, 'Gobo shake slow to fast', 'Shake'),
  (900007, 12, 0, 0, 0, 0, 127, 'Prism out', 'Out'),
  (900007, 12, 0, 0, 0, 128, 255, 'Prism in', 'In'),
  (900007, 14, 0, 0, 0, 0, 99, 'Normal', 'Norm'),
  (900007, 14, 0, 0, 0, 100, 149, 'Lamp on', 'LampOn'),
  (900007, 14, 0, 0, 0, 150, 199, 'Lamp off', 'LampOff'),
  (900007, 14, 0, 0, 0, 200, 255, 'Reset', 'Reset');

INSERT INTO FdChannelRange (ChannelModeID, IsDimmer, IsBlackout, IsContinuous, MinVal, MaxVal, Label, ShortLabel)
  SELECT c.ChannelID, r.IsDimmer, r.IsBlackout, r.IsContinuous, r.MinVal, r.MaxVal, r.Label, r.ShortLabel
  FROM StagedRanges r JOIN FdChannels c ON c.FixtureModeID = r.ModeID AND c.ChannelNumber = r.ChannelNumber
  ORDER BY r.rowid;
DROP TABLE StagedRanges;

-- Every other channel has one continuous range over the whole value scale.
INSERT INTO FdChannelRange (ChannelModeID, IsDimmer, IsBlackout, IsContinuous, MinVal, MaxVal, Label, ShortLabel)
  SELECT ChannelID, Category = 7, 0, 1, 0, 255, Name, ShortName FROM FdChannels
  WHERE ChannelID NOT IN (SELECT ChannelModeID FROM FdChannelRange) ORDER BY ChannelID;
