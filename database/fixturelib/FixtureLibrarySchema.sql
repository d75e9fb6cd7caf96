-- The fixture library "Fixtures.lsf": manufacturers, fixtures, fixture modes,
-- their channels, the channel modes of a channel and the value ranges of a
-- channel mode. The show's connection attaches this file as "Fixtures".
-- No foreign keys (they are enforced on that connection): the importer keeps
-- the rows together itself; re-importing a mode deletes its ranges, channel
-- modes and channels before it writes the new ones.

CREATE TABLE FdManufacturers (
  ManufacturerID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  Name text NOT NULL
);

CREATE TABLE FdFixtures (
  FixtureID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  ManufacturerID integer NOT NULL,
  Name text NOT NULL
);
CREATE INDEX FdFixturesByManufacturer ON FdFixtures (ManufacturerID);

-- FixtureModeID is the mode's id in the online fixture library, written explicitly.
CREATE TABLE FdFixtureModes (
  FixtureModeID integer PRIMARY KEY NOT NULL,
  FixtureID integer NOT NULL,
  Name text
);
CREATE INDEX FdFixtureModesByFixture ON FdFixtureModes (FixtureID);

-- ChannelNumber counts from 1 within the mode; Category and Subcategory use the
-- attribute numbering (1 Position, 2 Colour, 3 Gobo, 4 Focus, 5 Shape, 6 Beam, 7 Dimmer, 8 Control).
CREATE TABLE FdChannels (
  ChannelID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  FixtureModeID integer NOT NULL,
  ChannelNumber integer NOT NULL,
  Name text,
  ShortName text,
  DefaultValue integer NOT NULL DEFAULT 0,
  Snap integer NOT NULL DEFAULT 0,
  Category integer NOT NULL DEFAULT 0,
  Subcategory integer NOT NULL DEFAULT 0,
  Highlight integer NOT NULL DEFAULT -1
);
CREATE INDEX FdChannelsByMode ON FdChannels (FixtureModeID, ChannelNumber);

CREATE TABLE FdChannelModes (
  ChannelModeID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  ChannelID integer NOT NULL
);
CREATE INDEX FdChannelModesByChannel ON FdChannelModes (ChannelID);

CREATE TABLE FdChannelRange (
  ChannelRangeID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  ChannelModeID integer NOT NULL,
  IsDimmer integer NOT NULL DEFAULT 0,
  IsBlackout integer NOT NULL DEFAULT 0,
  IsContinuous integer NOT NULL DEFAULT 1,
  MinVal integer NOT NULL DEFAULT 0,
  MaxVal integer NOT NULL DEFAULT 255,
  Label text,
  ShortLabel text
);
CREATE INDEX FdChannelRangeByChannelMode ON FdChannelRange (ChannelModeID);
