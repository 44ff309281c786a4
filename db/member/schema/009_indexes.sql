-- One worker's departures over a month, and a worker's photos and reads by card.
create index if not exists ploworkday_worker_idx
    on ploworkday (member_mid, plowdcomcode, plowdjuno, plowdnal);
create index if not exists labor_name_idx on labor (member_mid, lcomcode, lname);
