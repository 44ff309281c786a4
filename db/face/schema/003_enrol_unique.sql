-- One reference photo per read: a read is enrolled for a worker at a site at
-- most once, even when two clients enrol it at the same moment.
create unique index minigface_read_uq
    on minigface (member_mid, lfscode, lfjuno, lffcode, lfwtime, lfnal, lfgubun) nulls not distinct;
