select mon$attachment_id, mon$remote_pid from mon$attachments;
set transaction no wait;
drop table TMP_A;
commit;
select rdb$relation_name from rdb$relations where rdb$relation_name starting 'TMP';
