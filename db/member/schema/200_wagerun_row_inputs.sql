-- What the aggregation run used for each daily wage row it wrote, beside the
-- units per kind it found (wdwor11..13): the daily rate (wdrunupr) and the
-- income tax table (wdrunbydate, wdrunbycode). A row is explained against the
-- wage from these, so that a later change of the worker's rate or of the
-- settings does not make an untouched row look edited by hand. Null on rows
-- the run did not write (entered on the statement screen, or older).
alter table workday add column wdrunupr numeric,
    add column wdrunbydate varchar(8),
    add column wdrunbycode varchar(4);

comment on column workday.wdrunupr is
'Daily rate the aggregation run used for this row (null: not written by a run).';
comment on column workday.wdrunbydate is 'Income tax table (bydate) the run used for this row.';
comment on column workday.wdrunbycode is 'Income tax row (bycode) the run used for this row.';
